// A list view's table and cells as an assistive client reads them (see
// access_list_parts.h for how they stand). Everything a cell says (its text,
// its states, its place) is read from the list when asked, so it is as true
// as the screen after any change. A cell is showing while some of it lies in
// the list's visible area, and its place is the part of it there: a row
// scrolled out of view is not showing, with an empty place at the edge of
// the list it went past; in a list that is not on the screen nothing is
// showing, and every place is an empty one where the nearest ancestor on the
// screen begins.
#include <algorithm>
#include <vector>

#include "platform/access/access_list_parts.h"
#include "platform/access/access_places.h"

namespace a11y {
namespace {

struct ListCellClass {
    AtkObjectClass parent;
};
struct ListTableClass {
    GtkWidgetAccessibleClass parent;
};

GType ListCellType();

bool Drawn(wxWindow* w) { return w && gtk_widget_is_drawable(w->GetHandle()); }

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
        r.width = b->list->GetColumnWidth(c->col);
        r.height = area.height;
    } else {
        // The framework gives it in the list's own client area.
        wxRect sub;
        b->list->GetSubItemRect(c->row, c->col, sub);
        const wxPoint p = b->list->ClientToScreen(sub.GetPosition());
        r = {p.x, p.y, sub.width, sub.height};
    }
    const Box place = Clip(r, area);
    *inView = place.width > 0 && place.height > 0;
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
    const Box place = CellPlace(cell, &inView);
    AtkObject* table = CellOf(cell)->table;
    Binding* b = LiveBinding(table);
    ReportBox(place, coords, table, b ? b->widget : nullptr, x, y, width, height);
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

}  // namespace

// The cell leaves its table, says it is gone, and is let go of.
void DropCell(AtkObject* cell) {
    if (!cell) return;
    CellOf(cell)->table = nullptr;
    atk_object_notify_state_change(cell, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(cell);
}

// ---------------------------------------------------------------- the table

namespace {

gpointer g_tableParentClass = nullptr;

AtkObjectClass* TableParent() { return static_cast<AtkObjectClass*>(g_tableParentClass); }

}  // namespace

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

namespace {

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

}  // namespace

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
}  // namespace a11y
