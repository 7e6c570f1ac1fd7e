// A list box's tabs drawn at pixel stops. The toolkit's list box is a tree
// view with one column whose text cell draws each row; a function of ours
// prepares that cell for every row it draws: the row's text with each tab
// replaced by a blank whose width reaches the tab's stop (a shape of that
// width, which draws nothing), measured with the list's own text layout so
// that the pieces land where the cell will put them. The stops are the same
// for every row, measured over all rows again whenever a row is added,
// removed or written.
#include "platform/window/list_tabs.h"

#include <gtk/gtk.h>

#include <wx/listbox.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct TabbedList {
    wxListBox* list;
    int stopUnits;  // the default stop in text layout units
    GtkTreeModel* rows;  // held while the stops are kept
    // Where each tab of a row moves the text after it to, in layout units
    // from the start of the row's text (its k-th tab to stops[k]).
    std::vector<int> stops;
    bool stale = true;  // a row changed since the stops were measured
};

// The list's one column and its text cell: the toolkit list's one column has
// one cell.
bool TextCell(wxListBox* list, GtkTreeViewColumn** column, GtkCellRenderer** cell) {
    if (list == nullptr || list->m_treeview == nullptr) return false;
    *column = gtk_tree_view_get_column(list->m_treeview, 0);
    if (*column == nullptr) return false;
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(*column));
    *cell = cells != nullptr ? GTK_CELL_RENDERER(cells->data) : nullptr;
    g_list_free(cells);
    return *cell != nullptr;
}

// A row added, removed or written: the stops are measured again when a row
// is next drawn, and every row is drawn again, since the stops are all rows'.
void RowsChanged(TabbedList* tabbed) {
    tabbed->stale = true;
    gtk_widget_queue_draw(GTK_WIDGET(tabbed->list->m_treeview));
}
void RowChanged(GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gpointer data) { RowsChanged(static_cast<TabbedList*>(data)); }
void RowDeleted(GtkTreeModel*, GtkTreePath*, gpointer data) { RowsChanged(static_cast<TabbedList*>(data)); }

void ForgetTabbedList(gpointer data) {
    auto* tabbed = static_cast<TabbedList*>(data);
    g_signal_handlers_disconnect_by_data(tabbed->rows, tabbed);
    g_object_unref(tabbed->rows);
    delete tabbed;
}

// The rows' pieces before their tabs, as the list's text layout measures
// them.
std::vector<std::vector<int>> PieceWidths(const TabbedList& tabbed) {
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(tabbed.list->m_treeview), "");
    std::vector<std::vector<int>> rows;
    for (unsigned r = 0; r < tabbed.list->GetCount(); ++r) {
        const std::string text = tabbed.list->GetString(r).utf8_string();
        std::vector<int>& widths = rows.emplace_back();
        for (size_t begin = 0;;) {
            const size_t tab = text.find('\t', begin);
            if (tab == std::string::npos) break;  // the text after the last tab needs no stop
            int width = 0, height = 0;
            pango_layout_set_text(layout, text.c_str() + begin, int(tab - begin));
            pango_layout_get_size(layout, &width, &height);
            widths.push_back(width);
            begin = tab + 1;
        }
    }
    g_object_unref(layout);
    return rows;
}

// The rows' tab stops, the same for every row, so that the pieces after the
// k-th tabs stand in one column: that column starts at the first default
// stop past the column before it, or, where the text of some row between the
// two tabs reaches that stop, at the first whole pixel past the widest such
// text (the template's stops were chosen for a font in which that text fits
// before them; in a wider one the column moves on rather than split).
void MeasureStops(TabbedList& tabbed) {
    const std::vector<std::vector<int>> rows = PieceWidths(tabbed);
    tabbed.stops.clear();
    int start = 0;
    for (size_t k = 0;; ++k) {
        int end = -1;
        for (const std::vector<int>& widths : rows)
            if (k < widths.size()) end = std::max(end, start + widths[k]);
        if (end < 0) break;
        const int stop = (start / tabbed.stopUnits + 1) * tabbed.stopUnits;
        start = end < stop ? stop : (end / PANGO_SCALE + 1) * PANGO_SCALE;
        tabbed.stops.push_back(start);
    }
    tabbed.stale = false;
}

// Prepares the cell for one row: the pieces between the tabs, each tab a
// blank up to its stop (or of no width where the text before it is wider).
void PrepareTabbedRow(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                      gpointer data) {
    auto* tabbed = static_cast<TabbedList*>(data);
    GtkTreePath* path = gtk_tree_model_get_path(model, iter);
    if (path == nullptr) return;
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    if (row < 0 || unsigned(row) >= tabbed->list->GetCount()) return;
    const std::string text = tabbed->list->GetString(unsigned(row)).utf8_string();
    if (text.find('\t') == std::string::npos) {
        // The toolkit's text as it is, without the blanks of a row before.
        g_object_set(cell, "attributes", nullptr, nullptr);
        return;
    }

    if (tabbed->stale) MeasureStops(*tabbed);
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(tabbed->list->m_treeview), "");
    PangoAttrList* attrs = pango_attr_list_new();
    std::string shown;
    int x = 0;  // layout units from the start of the text
    size_t begin = 0;
    for (size_t k = 0;; ++k) {
        const size_t tab = text.find('\t', begin);
        const std::string piece = text.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin);
        int width = 0, height = 0;
        pango_layout_set_text(layout, piece.c_str(), int(piece.size()));
        pango_layout_get_size(layout, &width, &height);
        shown += piece;
        x += width;
        if (tab == std::string::npos) break;
        const int stop = k < tabbed->stops.size() ? std::max(x, tabbed->stops[k]) : x;
        const PangoRectangle ink{0, 0, 0, 0}, logical{0, 0, stop - x, 0};
        PangoAttribute* blank = pango_attr_shape_new(&ink, &logical);
        blank->start_index = unsigned(shown.size());
        blank->end_index = unsigned(shown.size() + 1);
        pango_attr_list_insert(attrs, blank);
        shown += ' ';
        x = stop;
        begin = tab + 1;
    }
    g_object_unref(layout);
    g_object_set(cell, "text", shown.c_str(), "attributes", attrs, nullptr);
    pango_attr_list_unref(attrs);
}

}  // namespace

bool DrawTabsAtStops(wxListBox* list, int stopPixels) {
    GtkTreeViewColumn* column = nullptr;
    GtkCellRenderer* cell = nullptr;
    if (stopPixels <= 0 || !TextCell(list, &column, &cell)) return false;
    GtkTreeModel* rows = gtk_tree_view_get_model(list->m_treeview);
    if (rows == nullptr) return false;
    auto* tabbed = new TabbedList{list, stopPixels * PANGO_SCALE, GTK_TREE_MODEL(g_object_ref(rows)), {}, true};
    g_signal_connect(rows, "row-changed", G_CALLBACK(RowChanged), tabbed);
    g_signal_connect(rows, "row-inserted", G_CALLBACK(RowChanged), tabbed);
    g_signal_connect(rows, "row-deleted", G_CALLBACK(RowDeleted), tabbed);
    gtk_tree_view_column_set_cell_data_func(column, cell, PrepareTabbedRow, tabbed, ForgetTabbedList);
    return true;
}

void StopDrawingTabs(wxListBox* list) {
    GtkTreeViewColumn* column = nullptr;
    GtkCellRenderer* cell = nullptr;
    if (TextCell(list, &column, &cell)) gtk_tree_view_column_set_cell_data_func(column, cell, nullptr, nullptr, nullptr);
}
