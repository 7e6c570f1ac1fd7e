// A list view's accessible table, inside the bridge: what the table's file
// (access_list_table.cpp: the table, its cells and what they say) and the
// list's file (access_list.cpp: the list bound to its table, and the news of
// its changes) share.
//
// The table is the accessible object of the list's own widget (and of the
// window inside it that draws the rows and takes the keyboard focus). Its
// children are the column headers, then the cells row by row, as the
// toolkit's own tree view gives them: child (r + 1) * columns + c is the
// cell of row r, column c. Each child is made when a client first asks for
// it and kept while its row is in the list; a row removed takes its cells
// with it, and they say they are gone.
#pragma once

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <vector>

#include <wx/listctrl.h>

namespace a11y {

constexpr char kListBinding[] = "mc-list-binding";  // on the list's widget

struct Binding {
    wxListCtrl* list = nullptr;  // null once the list is being destroyed
    wxWindow* rows = nullptr;
    wxWindow* header = nullptr;
    GtkWidget* widget = nullptr;      // the list's
    GtkWidget* rowsWidget = nullptr;  // the rows'
    AtkObject* table = nullptr;       // made when first asked for; one reference held here
};

inline Binding* BindingOf(GtkWidget* widget) {
    return widget ? static_cast<Binding*>(g_object_get_data(G_OBJECT(widget), kListBinding)) : nullptr;
}

struct ListCell {
    AtkObject parent;
    AtkObject* table;  // not held: the table drops its cells before it goes
    int row;           // -1 for a column header
    int col;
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

inline ListCell* CellOf(AtkObject* o) { return reinterpret_cast<ListCell*>(o); }
inline ListTable* TableOf(AtkObject* o) { return reinterpret_cast<ListTable*>(o); }

// The list's binding while the table's widget and the list both live.
inline Binding* LiveBinding(AtkObject* table) {
    if (!table) return nullptr;
    Binding* b = BindingOf(gtk_accessible_get_widget(GTK_ACCESSIBLE(table)));
    return b && b->list ? b : nullptr;
}

inline int Columns(const Binding* b) { return b ? b->list->GetColumnCount() : 0; }
inline int Rows(const Binding* b) { return b ? b->list->GetItemCount() : 0; }

inline bool RowIs(const Binding* b, int row, long state) {
    return b && row >= 0 && row < Rows(b) && (b->list->GetItemState(row, state) & state) != 0;
}

inline int CurrentRow(const Binding* b) {
    return b ? int(b->list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)) : -1;
}

inline bool HoldsFocus(const Binding* b) { return b && b->rowsWidget && gtk_widget_has_focus(b->rowsWidget); }

// The table's class (a toolkit widget's object, with a table and a selection).
GType ListTableType();

// The table's child at (row, col) (row -1: the header), made if need be;
// not referenced for the caller. Null outside the list.
AtkObject* Child(AtkObject* table, int row, int col);

// The cell leaves its table, says it is gone, and is let go of.
void DropCell(AtkObject* cell);
// Every child made so far, dropped.
void DropAll(Cells* cells);

}  // namespace a11y
