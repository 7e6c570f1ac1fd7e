// A list box's rows as the toolkit lays them out. The toolkit's list box is
// a tree view in a scrolled window: its rows, all as tall as each other (one
// line of text each), are drawn in the tree view's visible part, the part of
// the list that shows rows.
//
// The tree view knows where it drew a row only once it has laid its rows
// out, after the list first shows; the height it gives each row is its
// column's cells' height for the row's data with the view's separator
// between rows, which can be asked before. So can the scrolled window's
// frame: its border and padding.
#include "platform/window/list_rows.h"

#include <gtk/gtk.h>

#include <wx/listbox.h>

int ListRowHeight(wxListBox* list) {
    if (list == nullptr || list->m_treeview == nullptr || list->GetCount() == 0) return 0;
    GtkTreeView* view = list->m_treeview;
    GtkTreeViewColumn* column = gtk_tree_view_get_column(view, 0);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeIter first;
    if (column == nullptr || model == nullptr || !gtk_tree_model_get_iter_first(model, &first)) return 0;
    gtk_tree_view_column_cell_set_cell_data(column, model, &first, FALSE, FALSE);
    int cells = 0, separator = 0;
    gtk_tree_view_column_cell_get_size(column, nullptr, nullptr, nullptr, nullptr, &cells);
    gtk_widget_style_get(GTK_WIDGET(view), "vertical-separator", &separator, nullptr);
    return cells > 0 ? cells + separator : 0;
}

int ListFrameHeight(wxListBox* list) {
    if (list == nullptr || list->m_treeview == nullptr) return -1;
    GtkWidget* frame = list->GetHandle();
    if (gtk_widget_get_realized(GTK_WIDGET(list->m_treeview))) {
        // Both as the toolkit last laid the list out.
        GdkRectangle visible{};
        gtk_tree_view_get_visible_rect(list->m_treeview, &visible);
        return gtk_widget_get_allocated_height(frame) - visible.height;
    }
    GtkStyleContext* style = gtk_widget_get_style_context(frame);
    const GtkStateFlags state = gtk_style_context_get_state(style);
    GtkBorder border{}, padding{};
    gtk_style_context_get_border(style, state, &border);
    gtk_style_context_get_padding(style, state, &padding);
    return border.top + border.bottom + padding.top + padding.bottom;
}
