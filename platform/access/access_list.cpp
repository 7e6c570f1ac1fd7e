// A list view in report style made readable (see access_list.h): the list
// bound to its table (access_list_parts.h), the table given to the list's
// widgets as their accessible object, and the list's changes told to the
// clients as they happen (rows inserted and deleted, a cell's new text, the
// selection, the list's current row and the keyboard focus).
#include "platform/access/access_list.h"

#include <utility>
#include <vector>

#include "platform/access/access_list_parts.h"
#include "platform/access/access_own_objects.h"

namespace a11y {
namespace {

constexpr char kRowsOf[] = "mc-list-rows-of";  // on the rows' widget: the list's widget

// The table of the list whose widget, or whose rows' widget, this is, made
// when first asked for; none (the toolkit's object) once the list has gone.
AtkObject* ListAccessible(GtkWidget* widget) {
    // The rows' widget carries the list's widget, so both widgets look up one binding and answer
    // with the same table.
    auto* list = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(widget), kRowsOf));
    Binding* b = BindingOf(list ? list : widget);
    if (!b || !b->list) return nullptr;
    // The table is bound to the list's widget, whatever widget asked, so that LiveBinding finds
    // the binding from it; the reference from g_object_new is the one the binding holds, given up
    // in WidgetDestroyed.
    if (!b->table) {
        b->table = static_cast<AtkObject*>(g_object_new(ListTableType(), "widget", b->widget, nullptr));
        atk_object_initialize(b->table, b->widget);
    }
    return b->table;
}

// The rows' widget no longer answers for the list's.
void ForgetRows(Binding* b) {
    // Already null when the rows' widget went first, through the weak pointer; otherwise the weak
    // pointer is removed while the field still holds the address it watches.
    if (!b->rowsWidget) return;
    g_object_set_data(G_OBJECT(b->rowsWidget), kRowsOf, nullptr);
    g_object_remove_weak_pointer(G_OBJECT(b->rowsWidget), reinterpret_cast<gpointer*>(&b->rowsWidget));
    b->rowsWidget = nullptr;
}

// The list's widget is destroyed: the table says it is gone, with its cells.
void WidgetDestroyed(GtkWidget*, gpointer data) {
    auto* b = static_cast<Binding*>(data);
    // Cleared first, so that TableMade answers null from now on and later news of the list does
    // nothing.
    b->list = nullptr;
    ForgetRows(b);
    if (!b->table) return;
    AtkObject* table = b->table;
    b->table = nullptr;
    // The cells turn defunct; unbinding the widget then makes LiveBinding null for any client
    // still holding the table, which thereafter answers as empty.
    DropAll(TableOf(table)->cells);
    gtk_accessible_set_widget(GTK_ACCESSIBLE(table), nullptr);
    g_object_unref(table);
}

// The list widget's data destroy notify, run when the binding is dropped from the widget.
void ForgetBinding(gpointer data) {
    auto* b = static_cast<Binding*>(data);
    ForgetRows(b);
    delete b;
}

// The table of the list, when a client has asked for it.
AtkObject* TableMade(wxListCtrl* list) {
    // Null until a client has asked for the table, so news of a list no client reads makes no
    // objects.
    Binding* b = list ? BindingOf(list->GetHandle()) : nullptr;
    return b && b->list ? b->table : nullptr;
}

void NotifyRow(AtkObject* table, int row, AtkStateType state, bool on) {
    Cells* cells = TableOf(table)->cells;
    // A row outside the made cells, such as -1 for no current row, is skipped; only cells already
    // made are told.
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
    // Example: the current row moves from 2 to 5 while the rows hold the focus. Row 2's made cells
    // lose ACTIVE and FOCUSED, row 5's first cell is made so there is one to tell, it gains both,
    // and it is sent as the active descendant.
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
    // Taken as the current row now, so that a later CurrentChanged compares with what was just
    // told.
    const int now = CurrentRow(b);
    TableOf(table)->cells->current = now;
    if (now < 0) return;
    Child(table, now, 0);
    NotifyRow(table, now, ATK_STATE_FOCUSED, in);
    if (in) g_signal_emit_by_name(table, "active-descendant-changed", Child(table, now, 0));
}

// Renumbers the cells of the rows from `from` on.
void Renumber(Cells* cells, size_t from) {
    // A cell keeps its own row, and its name, states and index are read through it, so each
    // shifted row must carry its new number.
    for (size_t r = from; r < cells->rows.size(); ++r)
        for (AtkObject* cell : cells->rows[r])
            if (cell) CellOf(cell)->row = int(r);
}

}  // namespace
}  // namespace a11y

using namespace a11y;

void MakeListReadable(wxListCtrl* list, wxWindow* rows, wxWindow* header) {
    GtkWidget* widget = list->GetHandle();
    // A second call for the same list does nothing.
    if (!widget || BindingOf(widget)) return;
    auto* b = new Binding{list, rows, header, widget, rows ? rows->GetHandle() : nullptr, nullptr};
    g_object_set_data_full(G_OBJECT(widget), kListBinding, b, ForgetBinding);
    g_signal_connect(widget, "destroy", G_CALLBACK(WidgetDestroyed), b);
    AnswerFor(widget, ListAccessible);
    // A rows window with the list's own widget is kept as no rows' widget, so HoldsFocus then sees
    // no focus in the rows.
    if (b->rowsWidget == widget) b->rowsWidget = nullptr;
    if (b->rowsWidget) {
        // Cleared should the rows' widget go first.
        g_object_add_weak_pointer(G_OBJECT(b->rowsWidget), reinterpret_cast<gpointer*>(&b->rowsWidget));
        g_object_set_data(G_OBJECT(b->rowsWidget), kRowsOf, widget);
        AnswerFor(b->rowsWidget, ListAccessible);
    }
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [list](wxListEvent& e) {
        // Skipped, so that the framework's own handling of the event still runs.
        e.Skip();
        SelectionChanged(list, int(e.GetIndex()), true);
        // A click that selects a row may also move the current row.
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
    // Each child's index depends on the column count, so every cell made so far is dropped and
    // remade when asked.
    DropAll(TableOf(table)->cells);
    g_signal_emit_by_name(table, "model-changed");
}

void ListRowInserted(wxListCtrl* list, int row) {
    AtkObject* table = TableMade(list);
    if (!table) return;
    Cells* cells = TableOf(table)->cells;
    const int columns = Columns(LiveBinding(table));
    if (row < 0) return;
    // Made rows may stop short of the new one. Example: with 2 rows known and row 4 inserted, rows
    // are padded to 4, then the new row lands at index 4.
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
    // Taken out before the erase; a row never asked for may hold fewer cells than there are
    // columns, hence the resize below.
    std::vector<AtkObject*> gone = std::move(cells->rows[size_t(row)]);
    cells->rows.erase(cells->rows.begin() + row);
    Renumber(cells, size_t(row));
    gone.resize(size_t(columns), nullptr);
    // Told from the last column back. Example: with 3 columns, deleting row 1 tells 8, 7, then 6;
    // the cells then turn defunct.
    for (int c = columns - 1; c >= 0; --c)
        g_signal_emit_by_name(table, "children-changed::remove", (row + 1) * columns + c, gone[size_t(c)]);
    for (AtkObject* cell : gone) DropCell(cell);
    g_signal_emit_by_name(table, "row-deleted", row, 1);
}

void ListCleared(wxListCtrl* list) {
    AtkObject* table = TableMade(list);
    if (!table) return;
    // From the last row back, so that each row number given is still in the list.
    for (int r = int(TableOf(table)->cells->rows.size()) - 1; r >= 0; --r) ListRowDeleted(list, r);
    TableOf(table)->cells->current = -1;
}

void ListCellChanged(wxListCtrl* list, int row, int col) {
    AtkObject* table = TableMade(list);
    if (!table) return;
    Cells* cells = TableOf(table)->cells;
    // Only a cell made already is told; its new text is read from the list when asked.
    if (row >= 0 && size_t(row) < cells->rows.size() && col >= 0 && size_t(col) < cells->rows[size_t(row)].size())
        if (AtkObject* cell = cells->rows[size_t(row)][size_t(col)]) g_object_notify(G_OBJECT(cell), "accessible-name");
    g_signal_emit_by_name(table, "visible-data-changed");
}

void ListGoing(wxListCtrl* list) {
    // The table stays until the widget is destroyed, but LiveBinding now finds no list, so nothing
    // asks the list being destroyed.
    if (Binding* b = list ? BindingOf(list->GetHandle()) : nullptr) b->list = nullptr;
}
