// A list view in report style as an assistive client reads it: a table in
// place of the empty panel the toolkit would show for a control the
// framework draws itself.
//
// The table is the accessible object of the list's own widget (and of the
// window inside it that draws the rows and takes the keyboard focus, so that
// the toolkit's news of the focus names the table). Its children are the
// column headers, then the cells row by row, as the toolkit's own tree view
// gives them: child (r + 1) * columns + c is the cell of row r, column c.
// Each child is made when a client first asks for it and kept while its row
// is in the list; a row removed takes its cells with it, and they say they
// are gone. Everything a cell says (its text, its states, its place) is read
// from the list when asked, so it is as true as the screen after any change;
// the changes are also told to clients as they happen (rows inserted and
// deleted, a cell's new text, the selection, the list's current row and the
// keyboard focus).
//
// A cell is showing while some of it lies in the list's visible area, and
// its place is the part of it there: a row scrolled out of view is not
// showing, with an empty place at the edge of the list it went past; in a
// list that is not on the screen nothing is showing, and every place is an
// empty one where the nearest ancestor on the screen begins.
#include "platform/list_accessible.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/listctrl.h>

#include "platform/accessibility.h"

namespace {

constexpr char kBinding[] = "mc-list-binding";  // on the list's widget
constexpr char kRowsOf[] = "mc-list-rows-of";    // on the rows' widget: the list's widget

struct Binding {
    wxListCtrl* list = nullptr;  // null once the list is being destroyed
    wxWindow* rows = nullptr;
    wxWindow* header = nullptr;
    GtkWidget* widget = nullptr;      // the list's
    GtkWidget* rowsWidget = nullptr;  // the rows'
    AtkObject* table = nullptr;       // made when first asked for; one reference held here
};

Binding* BindingOf(GtkWidget* widget) {
    return widget ? static_cast<Binding*>(g_object_get_data(G_OBJECT(widget), kBinding)) : nullptr;
}

// ---------------------------------------------------------------- the types

struct ListCell {
    AtkObject parent;
    AtkObject* table;  // not held: the table drops its cells before it goes
    int row;           // -1 for a column header
    int col;
};
struct ListCellClass {
    AtkObjectClass parent;
};

// The children made so far, by row (a null where none was asked for).
struct Cells {
    std::vector<AtkObject*> headers;
    std::vector<std::vector<AtkObject*>> rows;
    int current = -1;  // the list's current row as last told
};

struct ListTable {
    GtkWidgetAccessible parent;
    Cells* cells;
};
struct ListTableClass {
    GtkWidgetAccessibleClass parent;
};

GType ListCellType();
GType ListTableType();

ListCell* CellOf(AtkObject* o) { return reinterpret_cast<ListCell*>(o); }
ListTable* TableOf(AtkObject* o) { return reinterpret_cast<ListTable*>(o); }

// The list's binding while the table's widget and the list both live.
Binding* LiveBinding(AtkObject* table) {
    if (!table) return nullptr;
    Binding* b = BindingOf(gtk_accessible_get_widget(GTK_ACCESSIBLE(table)));
    return b && b->list ? b : nullptr;
}

int Columns(const Binding* b) { return b ? b->list->GetColumnCount() : 0; }
int Rows(const Binding* b) { return b ? b->list->GetItemCount() : 0; }

bool RowIs(const Binding* b, int row, long state) {
    return b && row >= 0 && row < Rows(b) && (b->list->GetItemState(row, state) & state) != 0;
}

int CurrentRow(const Binding* b) {
    return b ? int(b->list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)) : -1;
}

bool HoldsFocus(const Binding* b) { return b && b->rowsWidget && gtk_widget_has_focus(b->rowsWidget); }

// ---------------------------------------------------------------- places

// A rectangle on the screen.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The part of `r` inside `area`, at the edge of `area` nearest to `r` when
// none of it is.
Box Clip(const Box& r, const Box& area) {
    const int left = std::clamp(r.x, area.x, area.x + area.w), right = std::clamp(r.x + r.w, area.x, area.x + area.w);
    const int top = std::clamp(r.y, area.y, area.y + area.h), bottom = std::clamp(r.y + r.h, area.y, area.y + area.h);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

bool Drawn(wxWindow* w) { return w && gtk_widget_is_drawable(w->GetHandle()); }

// The window's client area on the screen.
Box ClientArea(wxWindow* w) {
    const wxPoint p = w->ClientToScreen(wxPoint(0, 0));
    const wxSize size = w->GetClientSize();
    return {p.x, p.y, size.x, size.y};
}

// The screen's origin of the top-level window holding the widget.
void WindowOrigin(GtkWidget* widget, int* x, int* y) {
    *x = *y = 0;
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    GdkWindow* window = top && gtk_widget_get_realized(top) ? gtk_widget_get_window(top) : nullptr;
    if (window) gdk_window_get_origin(window, x, y);
}

// The cell's place on the screen, and whether some of it is in view (none
// when its part of the list is not on the screen).
Box CellPlace(AtkObject* cell, bool* inView) {
    *inView = false;
    ListCell* c = CellOf(cell);
    Binding* b = LiveBinding(c->table);
    if (!b) return {};
    wxWindow* part = c->row < 0 ? b->header : b->rows;
    if (!Drawn(part) || c->col >= Columns(b) || c->row >= Rows(b)) return {};
    const Box area = ClientArea(part);
    Box r;
    if (c->row < 0) {
        // The headers scroll across with the rows.
        int scrolled = 0, unused = 0;
        b->list->CalcScrolledPosition(0, 0, &scrolled, &unused);
        r.x = area.x + scrolled;
        for (int k = 0; k < c->col; ++k) r.x += b->list->GetColumnWidth(k);
        r.y = area.y;
        r.w = b->list->GetColumnWidth(c->col);
        r.h = area.h;
    } else {
        // The framework gives it in the list's own client area.
        wxRect sub;
        b->list->GetSubItemRect(c->row, c->col, sub);
        const wxPoint p = b->list->ClientToScreen(sub.GetPosition());
        r = {p.x, p.y, sub.width, sub.height};
    }
    const Box place = Clip(r, area);
    *inView = place.w > 0 && place.h > 0;
    return place;
}

// ---------------------------------------------------------------- cells

gpointer g_cellParentClass = nullptr;

const gchar* CellName(AtkObject* cell) {
    ListCell* c = CellOf(cell);
    Binding* b = LiveBinding(c->table);
    if (!b || c->col >= Columns(b) || c->row >= Rows(b)) return cell->name;
    wxString text;
    if (c->row < 0) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        if (b->list->GetColumn(c->col, column)) text = column.GetText();
    } else {
        text = b->list->GetItemText(c->row, c->col);
    }
    // Kept with the cell, which hands it out.
    g_free(cell->name);
    cell->name = g_strdup(text.utf8_str());
    return cell->name;
}

AtkObject* CellParent(AtkObject* cell) { return CellOf(cell)->table; }

gint CellIndex(AtkObject* cell) {
    ListCell* c = CellOf(cell);
    const int columns = Columns(LiveBinding(c->table));
    return c->table && columns > 0 ? (c->row + 1) * columns + c->col : -1;
}

AtkStateSet* CellStates(AtkObject* cell) {
    AtkStateSet* states = atk_state_set_new();
    ListCell* c = CellOf(cell);
    Binding* b = LiveBinding(c->table);
    if (!b || c->col >= Columns(b) || c->row >= Rows(b)) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    if (b->list->IsEnabled()) {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    if (gtk_widget_get_visible(b->widget)) atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    bool inView = false;
    CellPlace(cell, &inView);
    if (inView) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    if (c->row < 0) return states;
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (RowIs(b, c->row, wxLIST_STATE_SELECTED)) atk_state_set_add_state(states, ATK_STATE_SELECTED);
    if (c->row == CurrentRow(b)) {
        atk_state_set_add_state(states, ATK_STATE_ACTIVE);
        if (HoldsFocus(b)) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    return states;
}

// True when the part of the list that draws the cell is on the screen.
bool PartDrawn(AtkObject* cell) {
    ListCell* c = CellOf(cell);
    Binding* b = LiveBinding(c->table);
    return b && Drawn(c->row < 0 ? b->header : b->rows);
}

void CellExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    AtkObject* cell = ATK_OBJECT(component);
    if (!PartDrawn(cell)) {
        *width = *height = 0;
        HiddenPlace(cell, x, y, coords);
        return;
    }
    bool inView = false;
    Box place = CellPlace(cell, &inView);
    if (coords == ATK_XY_WINDOW || coords == ATK_XY_PARENT) {
        int ox = 0, oy = 0;
        Binding* b = LiveBinding(CellOf(cell)->table);
        if (coords == ATK_XY_WINDOW) {
            WindowOrigin(b ? b->widget : nullptr, &ox, &oy);
        } else if (CellOf(cell)->table) {
            gint w = 0, h = 0;
            atk_component_get_extents(ATK_COMPONENT(CellOf(cell)->table), &ox, &oy, &w, &h, ATK_XY_SCREEN);
        }
        place.x -= ox;
        place.y -= oy;
    }
    *x = place.x;
    *y = place.y;
    *width = place.w;
    *height = place.h;
}

void CellComponentInit(gpointer iface, gpointer) {
    static_cast<AtkComponentIface*>(iface)->get_extents = CellExtents;
}

void CellFinalize(GObject* object) { G_OBJECT_CLASS(g_cellParentClass)->finalize(object); }

void CellClassInit(gpointer klass, gpointer) {
    g_cellParentClass = g_type_class_peek_parent(klass);
    auto* atk = static_cast<AtkObjectClass*>(klass);
    atk->get_name = CellName;
    atk->get_parent = CellParent;
    atk->get_index_in_parent = CellIndex;
    atk->ref_state_set = CellStates;
    G_OBJECT_CLASS(klass)->finalize = CellFinalize;
}

GType ListCellType() {
    static GType type = [] {
        GType t = g_type_register_static_simple(ATK_TYPE_OBJECT, "McListCellAccessible", sizeof(ListCellClass),
                                                CellClassInit, sizeof(ListCell), nullptr, GTypeFlags(0));
        const GInterfaceInfo component{CellComponentInit, nullptr, nullptr};
        g_type_add_interface_static(t, ATK_TYPE_COMPONENT, &component);
        return t;
    }();
    return type;
}

AtkObject* NewCell(AtkObject* table, int row, int col) {
    auto* cell = static_cast<AtkObject*>(g_object_new(ListCellType(), nullptr));
    ListCell* c = CellOf(cell);
    c->table = table;
    c->row = row;
    c->col = col;
    cell->role = row < 0 ? ATK_ROLE_TABLE_COLUMN_HEADER : ATK_ROLE_TABLE_CELL;
    cell->layer = ATK_LAYER_WIDGET;
    return cell;
}

// The cell leaves its table, says it is gone, and is let go of.
void DropCell(AtkObject* cell) {
    if (!cell) return;
    CellOf(cell)->table = nullptr;
    atk_object_notify_state_change(cell, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(cell);
}

// ---------------------------------------------------------------- the table

gpointer g_tableParentClass = nullptr;

AtkObjectClass* TableParent() { return static_cast<AtkObjectClass*>(g_tableParentClass); }

// The table's child at (row, col) (row -1: the header), made if need be;
// not referenced for the caller. Null outside the list.
AtkObject* Child(AtkObject* table, int row, int col) {
    Binding* b = LiveBinding(table);
    Cells* cells = TableOf(table)->cells;
    const int columns = Columns(b);
    if (!b || !cells || col < 0 || col >= columns || row < -1 || row >= Rows(b)) return nullptr;
    // Kept as long as the list (a change the table was not told of is
    // taken up here).
    cells->headers.resize(size_t(columns), nullptr);
    cells->rows.resize(size_t(Rows(b)));
    std::vector<AtkObject*>& line = row < 0 ? cells->headers : cells->rows[size_t(row)];
    line.resize(size_t(columns), nullptr);
    if (!line[size_t(col)]) line[size_t(col)] = NewCell(table, row, col);
    return line[size_t(col)];
}

void DropAll(Cells* cells) {
    for (AtkObject* h : cells->headers) DropCell(h);
    cells->headers.clear();
    for (auto& row : cells->rows)
        for (AtkObject* c : row) DropCell(c);
    cells->rows.clear();
}

gint TableChildren(AtkObject* table) {
    Binding* b = LiveBinding(table);
    return (Rows(b) + 1) * Columns(b);
}

AtkObject* TableChild(AtkObject* table, gint i) {
    const int columns = Columns(LiveBinding(table));
    if (columns <= 0 || i < 0) return nullptr;
    AtkObject* child = Child(table, i / columns - 1, i % columns);
    return child ? static_cast<AtkObject*>(g_object_ref(child)) : nullptr;
}

AtkStateSet* TableStates(AtkObject* table) {
    AtkStateSet* states = TableParent()->ref_state_set(table);
    Binding* b = LiveBinding(table);
    if (b) {
        atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
        atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
        if (HoldsFocus(b)) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    return states;
}

void TableInitialize(AtkObject* table, gpointer widget) {
    TableParent()->initialize(table, widget);
    table->role = ATK_ROLE_TABLE;
}

void TableFinalize(GObject* object) {
    ListTable* t = TableOf(ATK_OBJECT(object));
    if (t->cells) {
        DropAll(t->cells);
        delete t->cells;
        t->cells = nullptr;
    }
    G_OBJECT_CLASS(g_tableParentClass)->finalize(object);
}

void TableInit(GTypeInstance* instance, gpointer) { reinterpret_cast<ListTable*>(instance)->cells = new Cells; }

void TableClassInit(gpointer klass, gpointer) {
    g_tableParentClass = g_type_class_peek_parent(klass);
    auto* atk = static_cast<AtkObjectClass*>(klass);
    atk->get_n_children = TableChildren;
    atk->ref_child = TableChild;
    atk->ref_state_set = TableStates;
    atk->initialize = TableInitialize;
    G_OBJECT_CLASS(klass)->finalize = TableFinalize;
}

// AtkTable

AtkObject* RefAt(AtkTable* table, gint row, gint col) {
    AtkObject* cell = Child(ATK_OBJECT(table), row, col);
    return cell ? static_cast<AtkObject*>(g_object_ref(cell)) : nullptr;
}

gint IndexAt(AtkTable* table, gint row, gint col) {
    Binding* b = LiveBinding(ATK_OBJECT(table));
    if (row < 0 || row >= Rows(b) || col < 0 || col >= Columns(b)) return -1;
    return (row + 1) * Columns(b) + col;
}

gint ColumnAtIndex(AtkTable* table, gint i) {
    const int columns = Columns(LiveBinding(ATK_OBJECT(table)));
    return columns > 0 && i >= 0 ? i % columns : -1;
}

gint RowAtIndex(AtkTable* table, gint i) {
    const int columns = Columns(LiveBinding(ATK_OBJECT(table)));
    return columns > 0 && i >= 0 ? i / columns - 1 : -1;
}

gint ColumnCount(AtkTable* table) { return Columns(LiveBinding(ATK_OBJECT(table))); }
gint RowCount(AtkTable* table) { return Rows(LiveBinding(ATK_OBJECT(table))); }
gint OneCell(AtkTable*, gint, gint) { return 1; }

const gchar* ColumnDescription(AtkTable* table, gint col) {
    AtkObject* header = Child(ATK_OBJECT(table), -1, col);
    return header ? atk_object_get_name(header) : nullptr;
}

AtkObject* ColumnHeader(AtkTable* table, gint col) {
    // Not referenced for the caller, as the interface has it.
    return Child(ATK_OBJECT(table), -1, col);
}

gint SelectedRows(AtkTable* table, gint** selected) {
    Binding* b = LiveBinding(ATK_OBJECT(table));
    std::vector<gint> rows;
    for (long r = b ? b->list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1; r >= 0;
         r = b->list->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(gint(r));
    if (selected) {
        *selected = rows.empty() ? nullptr : g_new(gint, rows.size());
        std::copy(rows.begin(), rows.end(), rows.empty() ? nullptr : *selected);
    }
    return gint(rows.size());
}

gboolean RowSelected(AtkTable* table, gint row) { return RowIs(LiveBinding(ATK_OBJECT(table)), row, wxLIST_STATE_SELECTED); }
gboolean CellSelected(AtkTable* table, gint row, gint) { return RowSelected(table, row); }

void TableIfaceInit(gpointer iface, gpointer) {
    auto* t = static_cast<AtkTableIface*>(iface);
    t->ref_at = RefAt;
    t->get_index_at = IndexAt;
    t->get_column_at_index = ColumnAtIndex;
    t->get_row_at_index = RowAtIndex;
    t->get_n_columns = ColumnCount;
    t->get_n_rows = RowCount;
    t->get_column_extent_at = OneCell;
    t->get_row_extent_at = OneCell;
    t->get_column_description = ColumnDescription;
    t->get_column_header = ColumnHeader;
    t->get_selected_rows = SelectedRows;
    t->is_row_selected = RowSelected;
    t->is_selected = CellSelected;
}

// AtkSelection: the selected rows, each by its first cell.

gint SelectionCount(AtkSelection* selection) { return SelectedRows(ATK_TABLE(selection), nullptr); }

AtkObject* RefSelection(AtkSelection* selection, gint i) {
    gint* rows = nullptr;
    const gint n = SelectedRows(ATK_TABLE(selection), &rows);
    AtkObject* first = i >= 0 && i < n ? RefAt(ATK_TABLE(selection), rows[i], 0) : nullptr;
    g_free(rows);
    return first;
}

gboolean ChildSelected(AtkSelection* selection, gint i) {
    return RowSelected(ATK_TABLE(selection), RowAtIndex(ATK_TABLE(selection), i));
}

void SelectionIfaceInit(gpointer iface, gpointer) {
    auto* s = static_cast<AtkSelectionIface*>(iface);
    s->get_selection_count = SelectionCount;
    s->ref_selection = RefSelection;
    s->is_child_selected = ChildSelected;
}

GType ListTableType() {
    static GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(ListTableClass);
        info.class_init = TableClassInit;
        info.instance_size = sizeof(ListTable);
        info.instance_init = TableInit;
        GType t = g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "McListTableAccessible", &info, GTypeFlags(0));
        const GInterfaceInfo table{TableIfaceInit, nullptr, nullptr};
        const GInterfaceInfo selection{SelectionIfaceInit, nullptr, nullptr};
        g_type_add_interface_static(t, ATK_TYPE_TABLE, &table);
        g_type_add_interface_static(t, ATK_TYPE_SELECTION, &selection);
        return t;
    }();
    return type;
}

// ---------------------------------------------------------------- the widgets' accessible objects

using GetAccessible = AtkObject* (*)(GtkWidget*);

// The toolkit's function of each kind of widget that was given ours.
std::vector<std::pair<gpointer, GetAccessible>> g_toolkitAccessible;

AtkObject* ListOrToolkitAccessible(GtkWidget* widget);

GetAccessible ToolkitAccessible(GtkWidget* widget) {
    // A kind made after ours was put in copies ours: its nearest ancestor's.
    for (GType t = G_OBJECT_TYPE(widget); t != 0; t = g_type_parent(t)) {
        const gpointer klass = g_type_class_peek(t);
        for (const auto& [k, fn] : g_toolkitAccessible)
            if (k == klass) return fn;
    }
    return nullptr;
}

AtkObject* ListOrToolkitAccessible(GtkWidget* widget) {
    auto* list = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(widget), kRowsOf));
    Binding* b = BindingOf(list ? list : widget);
    if (b && b->list) {
        if (!b->table) {
            b->table = static_cast<AtkObject*>(g_object_new(ListTableType(), "widget", b->widget, nullptr));
            atk_object_initialize(b->table, b->widget);
        }
        return b->table;
    }
    const GetAccessible toolkits = ToolkitAccessible(widget);
    return toolkits ? toolkits(widget) : nullptr;
}

void GiveOurAccessible(GtkWidget* widget) {
    auto* klass = GTK_WIDGET_GET_CLASS(widget);
    // Once a kind: another part of the program may have put its own in front
    // of ours since (the help viewer's areas are of the same kind), and hands
    // on to ours what is not its own.
    for (const auto& given : g_toolkitAccessible)
        if (given.first == klass) return;
    g_toolkitAccessible.emplace_back(klass, klass->get_accessible);
    klass->get_accessible = ListOrToolkitAccessible;
}

// The rows' widget no longer answers for the list's.
void ForgetRows(Binding* b) {
    if (!b->rowsWidget) return;
    g_object_set_data(G_OBJECT(b->rowsWidget), kRowsOf, nullptr);
    g_object_remove_weak_pointer(G_OBJECT(b->rowsWidget), reinterpret_cast<gpointer*>(&b->rowsWidget));
    b->rowsWidget = nullptr;
}

// The list's widget is destroyed: the table says it is gone, with its cells.
void WidgetDestroyed(GtkWidget*, gpointer data) {
    auto* b = static_cast<Binding*>(data);
    b->list = nullptr;
    ForgetRows(b);
    if (!b->table) return;
    AtkObject* table = b->table;
    b->table = nullptr;
    DropAll(TableOf(table)->cells);
    gtk_accessible_set_widget(GTK_ACCESSIBLE(table), nullptr);
    g_object_unref(table);
}

void ForgetBinding(gpointer data) {
    auto* b = static_cast<Binding*>(data);
    ForgetRows(b);
    delete b;
}

// The table of the list, when a client has asked for it.
AtkObject* TableMade(wxListCtrl* list) {
    Binding* b = list ? BindingOf(list->GetHandle()) : nullptr;
    return b && b->list ? b->table : nullptr;
}

void NotifyRow(AtkObject* table, int row, AtkStateType state, bool on) {
    Cells* cells = TableOf(table)->cells;
    if (row < 0 || size_t(row) >= cells->rows.size()) return;
    for (AtkObject* cell : cells->rows[size_t(row)])
        if (cell) atk_object_notify_state_change(cell, state, on);
}

void SelectionChanged(wxListCtrl* list, int row, bool selected) {
    AtkObject* table = TableMade(list);
    if (!table) return;
    NotifyRow(table, row, ATK_STATE_SELECTED, selected);
    g_signal_emit_by_name(table, "selection-changed");
}

void CurrentChanged(wxListCtrl* list) {
    AtkObject* table = TableMade(list);
    Binding* b = table ? LiveBinding(table) : nullptr;
    if (!b) return;
    Cells* cells = TableOf(table)->cells;
    const int now = CurrentRow(b);
    if (now == cells->current) return;
    const bool focused = HoldsFocus(b);
    NotifyRow(table, cells->current, ATK_STATE_ACTIVE, false);
    if (focused) NotifyRow(table, cells->current, ATK_STATE_FOCUSED, false);
    cells->current = now;
    if (now < 0) return;
    Child(table, now, 0);
    NotifyRow(table, now, ATK_STATE_ACTIVE, true);
    if (!focused) return;
    NotifyRow(table, now, ATK_STATE_FOCUSED, true);
    g_signal_emit_by_name(table, "active-descendant-changed", Child(table, now, 0));
}

void FocusChanged(wxListCtrl* list, bool in) {
    AtkObject* table = TableMade(list);
    Binding* b = table ? LiveBinding(table) : nullptr;
    if (!b) return;
    atk_object_notify_state_change(table, ATK_STATE_FOCUSED, in);
    const int now = CurrentRow(b);
    TableOf(table)->cells->current = now;
    if (now < 0) return;
    Child(table, now, 0);
    NotifyRow(table, now, ATK_STATE_FOCUSED, in);
    if (in) g_signal_emit_by_name(table, "active-descendant-changed", Child(table, now, 0));
}

// Renumbers the cells of the rows from `from` on.
void Renumber(Cells* cells, size_t from) {
    for (size_t r = from; r < cells->rows.size(); ++r)
        for (AtkObject* cell : cells->rows[r])
            if (cell) CellOf(cell)->row = int(r);
}

}  // namespace

void MakeListReadable(wxListCtrl* list, wxWindow* rows, wxWindow* header) {
    GtkWidget* widget = list->GetHandle();
    if (!widget || BindingOf(widget)) return;
    auto* b = new Binding{list, rows, header, widget, rows ? rows->GetHandle() : nullptr, nullptr};
    g_object_set_data_full(G_OBJECT(widget), kBinding, b, ForgetBinding);
    g_signal_connect(widget, "destroy", G_CALLBACK(WidgetDestroyed), b);
    GiveOurAccessible(widget);
    if (b->rowsWidget == widget) b->rowsWidget = nullptr;
    if (b->rowsWidget) {
        // Cleared should the rows' widget go first.
        g_object_add_weak_pointer(G_OBJECT(b->rowsWidget), reinterpret_cast<gpointer*>(&b->rowsWidget));
        g_object_set_data(G_OBJECT(b->rowsWidget), kRowsOf, widget);
        GiveOurAccessible(b->rowsWidget);
    }
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [list](wxListEvent& e) {
        e.Skip();
        SelectionChanged(list, int(e.GetIndex()), true);
        CurrentChanged(list);
    });
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, [list](wxListEvent& e) {
        e.Skip();
        SelectionChanged(list, int(e.GetIndex()), false);
    });
    list->Bind(wxEVT_LIST_ITEM_FOCUSED, [list](wxListEvent& e) {
        e.Skip();
        CurrentChanged(list);
    });
    if (rows) {
        rows->Bind(wxEVT_SET_FOCUS, [list](wxFocusEvent& e) {
            e.Skip();
            FocusChanged(list, true);
        });
        rows->Bind(wxEVT_KILL_FOCUS, [list](wxFocusEvent& e) {
            e.Skip();
            FocusChanged(list, false);
        });
    }
}

void ListColumnsChanged(wxListCtrl* list) {
    AtkObject* table = TableMade(list);
    if (!table) return;
    DropAll(TableOf(table)->cells);
    g_signal_emit_by_name(table, "model-changed");
}

void ListRowInserted(wxListCtrl* list, int row) {
    AtkObject* table = TableMade(list);
    if (!table) return;
    Cells* cells = TableOf(table)->cells;
    const int columns = Columns(LiveBinding(table));
    if (row < 0) return;
    if (cells->rows.size() < size_t(row)) cells->rows.resize(size_t(row));
    cells->rows.insert(cells->rows.begin() + row, std::vector<AtkObject*>(size_t(columns), nullptr));
    Renumber(cells, size_t(row) + 1);
    g_signal_emit_by_name(table, "row-inserted", row, 1);
    for (int c = 0; c < columns; ++c)
        g_signal_emit_by_name(table, "children-changed::add", (row + 1) * columns + c, nullptr);
}

void ListRowDeleted(wxListCtrl* list, int row) {
    AtkObject* table = TableMade(list);
    if (!table) return;
    Cells* cells = TableOf(table)->cells;
    const int columns = Columns(LiveBinding(table));
    if (row < 0 || size_t(row) >= cells->rows.size()) return;
    std::vector<AtkObject*> gone = std::move(cells->rows[size_t(row)]);
    cells->rows.erase(cells->rows.begin() + row);
    Renumber(cells, size_t(row));
    gone.resize(size_t(columns), nullptr);
    for (int c = columns - 1; c >= 0; --c)
        g_signal_emit_by_name(table, "children-changed::remove", (row + 1) * columns + c, gone[size_t(c)]);
    for (AtkObject* cell : gone) DropCell(cell);
    g_signal_emit_by_name(table, "row-deleted", row, 1);
}

void ListCleared(wxListCtrl* list) {
    AtkObject* table = TableMade(list);
    if (!table) return;
    for (int r = int(TableOf(table)->cells->rows.size()) - 1; r >= 0; --r) ListRowDeleted(list, r);
    TableOf(table)->cells->current = -1;
}

void ListCellChanged(wxListCtrl* list, int row, int col) {
    AtkObject* table = TableMade(list);
    if (!table) return;
    Cells* cells = TableOf(table)->cells;
    if (row >= 0 && size_t(row) < cells->rows.size() && col >= 0 && size_t(col) < cells->rows[size_t(row)].size())
        if (AtkObject* cell = cells->rows[size_t(row)][size_t(col)]) g_object_notify(G_OBJECT(cell), "accessible-name");
    g_signal_emit_by_name(table, "visible-data-changed");
}

void ListGoing(wxListCtrl* list) {
    if (Binding* b = list ? BindingOf(list->GetHandle()) : nullptr) b->list = nullptr;
}
