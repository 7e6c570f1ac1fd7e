// A list box's rows as the toolkit lays them out. The toolkit's list box is
// a tree view in a scrolled window: its rows, all as tall as each other (one
// line of text each), are drawn in the tree view's visible part, the part of
// the list that shows rows.
#include "platform/window/list_rows.h"

#include <gtk/gtk.h>

#include <wx/listbox.h>

int ListRowHeight(wxListBox* list) {
    if (list == nullptr || list->m_treeview == nullptr || list->GetCount() == 0 ||
        !gtk_widget_get_realized(GTK_WIDGET(list->m_treeview)))
        return 0;
    GtkTreePath* first = gtk_tree_path_new_first();
    GdkRectangle row{};
    gtk_tree_view_get_background_area(list->m_treeview, first, gtk_tree_view_get_column(list->m_treeview, 0), &row);
    gtk_tree_path_free(first);
    return row.height > 0 ? row.height : 0;
}

int ListFrameHeight(wxListBox* list) {
    if (list == nullptr || list->m_treeview == nullptr || !gtk_widget_get_realized(GTK_WIDGET(list->m_treeview)))
        return -1;
    // Both as the toolkit last laid the list out.
    GdkRectangle visible{};
    gtk_tree_view_get_visible_rect(list->m_treeview, &visible);
    return gtk_widget_get_allocated_height(list->GetHandle()) - visible.height;
}
