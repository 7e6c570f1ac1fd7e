// A list box's rows as the toolkit lays them out. The toolkit's list box is
// a tree view in a scrolled window: its rows, all as tall as each other (one
// line of text each), are drawn in the tree view's visible part, the part of
// the list that shows rows.
#include "platform/list_rows.h"

#include <wx/listbox.h>

#ifdef __WXGTK3__
// The few toolkit functions this needs (GTK 3, whose binary interface
// is stable), declared here rather than through the toolkit's headers, which
// the program does not build against; and the toolkit's rectangle.
struct ToolkitArea {
    int x, y, width, height;
};
extern "C" {
void* gtk_tree_view_get_column(struct _GtkTreeView* tree, int n);
void* gtk_tree_path_new_first();
void gtk_tree_path_free(void* path);
void gtk_tree_view_get_background_area(struct _GtkTreeView* tree, void* path, void* column, ToolkitArea* area);
void gtk_tree_view_get_visible_rect(struct _GtkTreeView* tree, ToolkitArea* visible);
int gtk_widget_get_realized(void* widget);
int gtk_widget_get_allocated_height(GtkWidget* widget);
}

int ListRowHeight(wxListBox* list) {
    if (list == nullptr || list->m_treeview == nullptr || list->GetCount() == 0 ||
        !gtk_widget_get_realized(list->m_treeview))
        return 0;
    void* first = gtk_tree_path_new_first();
    ToolkitArea row{};
    gtk_tree_view_get_background_area(list->m_treeview, first, gtk_tree_view_get_column(list->m_treeview, 0), &row);
    gtk_tree_path_free(first);
    return row.height > 0 ? row.height : 0;
}

int ListFrameHeight(wxListBox* list) {
    if (list == nullptr || list->m_treeview == nullptr || !gtk_widget_get_realized(list->m_treeview)) return -1;
    // Both as the toolkit last laid the list out.
    ToolkitArea visible{};
    gtk_tree_view_get_visible_rect(list->m_treeview, &visible);
    return gtk_widget_get_allocated_height(list->GetHandle()) - visible.height;
}
#else
int ListRowHeight(wxListBox*) { return 0; }
int ListFrameHeight(wxListBox*) { return -1; }
#endif
