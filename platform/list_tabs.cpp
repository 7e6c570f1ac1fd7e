// A list box's tabs drawn at pixel stops. The toolkit's list box is a tree
// view with one column whose text cell draws each row; a function of ours
// prepares that cell for every row it draws: the row's text with each tab
// replaced by a blank whose width reaches the tab's stop (a shape of that
// width, which draws nothing), measured with the list's own text layout so
// that the pieces land where the cell will put them. The stops are the same
// for every row, measured over all rows whenever their number changes.
#include "platform/list_tabs.h"

#include <dlfcn.h>

#include <wx/listbox.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The toolkit's C interface that this needs, found in the toolkit library the
// program has loaded already. Each call's types are those of its stable
// binary interface; the records passed by value or read here are laid out as
// there (a text layout rectangle, the head of a text attribute, a list link).
struct LayoutRect {
    int x, y, width, height;
};
struct TextAttr {
    const void* klass;
    unsigned startIndex;
    unsigned endIndex;
};
struct ListLink {
    void* data;
    ListLink* next;
    ListLink* prev;
};
constexpr int kLayoutUnitsPerPixel = 1024;

using CellDataFunc = void (*)(void* column, void* cell, void* model, void* iter, void* data);
using DestroyFunc = void (*)(void* data);

struct ToolkitCalls {
    void* (*getColumn)(void* tree, int n) = nullptr;
    ListLink* (*getCells)(void* layout) = nullptr;
    void (*freeList)(ListLink* list) = nullptr;
    void (*setCellDataFunc)(void* column, void* cell, CellDataFunc, void* data, DestroyFunc) = nullptr;
    void* (*getPath)(void* model, void* iter) = nullptr;
    int* (*pathIndices)(void* path) = nullptr;
    void (*freePath)(void* path) = nullptr;
    void* (*createLayout)(void* widget, const char* text) = nullptr;
    void (*setLayoutText)(void* layout, const char* text, int length) = nullptr;
    void (*layoutSize)(void* layout, int* width, int* height) = nullptr;
    void (*unref)(void* object) = nullptr;
    void (*setProperties)(void* object, const char* first, ...) = nullptr;
    void* (*newAttrList)() = nullptr;
    void (*insertAttr)(void* list, TextAttr* attr) = nullptr;
    void (*unrefAttrList)(void* list) = nullptr;
    TextAttr* (*newShape)(const LayoutRect* ink, const LayoutRect* logical) = nullptr;
    bool ok = false;

    static const ToolkitCalls& Get() {
        static const ToolkitCalls calls = [] {
            ToolkitCalls c;
            auto find = [](auto& fn, const char* name) {
                fn = reinterpret_cast<std::decay_t<decltype(fn)>>(dlsym(RTLD_DEFAULT, name));
                return fn != nullptr;
            };
            c.ok = find(c.getColumn, "gtk_tree_view_get_column") && find(c.getCells, "gtk_cell_layout_get_cells") &&
                   find(c.freeList, "g_list_free") &&
                   find(c.setCellDataFunc, "gtk_tree_view_column_set_cell_data_func") &&
                   find(c.getPath, "gtk_tree_model_get_path") && find(c.pathIndices, "gtk_tree_path_get_indices") &&
                   find(c.freePath, "gtk_tree_path_free") &&
                   find(c.createLayout, "gtk_widget_create_pango_layout") &&
                   find(c.setLayoutText, "pango_layout_set_text") && find(c.layoutSize, "pango_layout_get_size") &&
                   find(c.unref, "g_object_unref") && find(c.setProperties, "g_object_set") &&
                   find(c.newAttrList, "pango_attr_list_new") && find(c.insertAttr, "pango_attr_list_insert") &&
                   find(c.unrefAttrList, "pango_attr_list_unref") && find(c.newShape, "pango_attr_shape_new");
            return c;
        }();
        return calls;
    }
};

struct TabbedList {
    wxListBox* list;
    int stopUnits;  // the default stop in layout units
    // Where each tab of a row moves the text after it to, in layout units
    // from the start of the row's text (its k-th tab to stops[k]), for the
    // rows counted.
    std::vector<int> stops;
    unsigned rowsMeasured = ~0u;
};

// The column's text cell: the toolkit list's one column has one cell.
bool TextCell(wxListBox* list, void** column, void** cell) {
    const ToolkitCalls& tk = ToolkitCalls::Get();
    if (!tk.ok || list == nullptr || list->m_treeview == nullptr) return false;
    *column = tk.getColumn(list->m_treeview, 0);
    if (*column == nullptr) return false;
    ListLink* cells = tk.getCells(*column);
    *cell = cells != nullptr ? cells->data : nullptr;
    tk.freeList(cells);
    return *cell != nullptr;
}

extern "C" void ForgetTabbedList(void* data) { delete static_cast<TabbedList*>(data); }

// The rows' pieces between their tabs, as the list's text layout measures
// them.
std::vector<std::vector<int>> PieceWidths(const TabbedList& tabbed) {
    const ToolkitCalls& tk = ToolkitCalls::Get();
    void* layout = tk.createLayout(tabbed.list->m_treeview, "");
    std::vector<std::vector<int>> rows;
    for (unsigned r = 0; r < tabbed.list->GetCount(); ++r) {
        const std::string text = tabbed.list->GetString(r).utf8_string();
        std::vector<int>& widths = rows.emplace_back();
        for (size_t begin = 0;;) {
            const size_t tab = text.find('\t', begin);
            if (tab == std::string::npos) break;  // the text after the last tab needs no stop
            int width = 0, height = 0;
            tk.setLayoutText(layout, text.c_str() + begin, int(tab - begin));
            tk.layoutSize(layout, &width, &height);
            widths.push_back(width);
            begin = tab + 1;
        }
    }
    tk.unref(layout);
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
        start = end < stop ? stop : (end / kLayoutUnitsPerPixel + 1) * kLayoutUnitsPerPixel;
        tabbed.stops.push_back(start);
    }
    tabbed.rowsMeasured = tabbed.list->GetCount();
}

// Prepares the cell for one row: the pieces between the tabs, each tab a
// blank up to its stop (or of no width where the text before it is wider).
extern "C" void PrepareTabbedRow(void*, void* cell, void* model, void* iter, void* data) {
    const ToolkitCalls& tk = ToolkitCalls::Get();
    auto* tabbed = static_cast<TabbedList*>(data);
    void* path = tk.getPath(model, iter);
    if (path == nullptr) return;
    const int row = tk.pathIndices(path)[0];
    tk.freePath(path);
    if (row < 0 || unsigned(row) >= tabbed->list->GetCount()) return;
    const std::string text = tabbed->list->GetString(unsigned(row)).utf8_string();
    if (text.find('\t') == std::string::npos) {
        // The toolkit's text as it is, without the blanks of a row before.
        tk.setProperties(cell, "attributes", nullptr, nullptr);
        return;
    }

    if (tabbed->rowsMeasured != tabbed->list->GetCount()) MeasureStops(*tabbed);
    void* layout = tk.createLayout(tabbed->list->m_treeview, "");
    void* attrs = tk.newAttrList();
    std::string shown;
    int x = 0;  // layout units from the start of the text
    size_t begin = 0;
    for (size_t k = 0;; ++k) {
        const size_t tab = text.find('\t', begin);
        const std::string piece = text.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin);
        int width = 0, height = 0;
        tk.setLayoutText(layout, piece.c_str(), int(piece.size()));
        tk.layoutSize(layout, &width, &height);
        shown += piece;
        x += width;
        if (tab == std::string::npos) break;
        const int stop = k < tabbed->stops.size() ? std::max(x, tabbed->stops[k]) : x;
        const LayoutRect ink{0, 0, 0, 0}, logical{0, 0, stop - x, 0};
        TextAttr* blank = tk.newShape(&ink, &logical);
        blank->startIndex = unsigned(shown.size());
        blank->endIndex = unsigned(shown.size() + 1);
        tk.insertAttr(attrs, blank);
        shown += ' ';
        x = stop;
        begin = tab + 1;
    }
    tk.unref(layout);
    tk.setProperties(cell, "text", shown.c_str(), "attributes", attrs, nullptr);
    tk.unrefAttrList(attrs);
}

}  // namespace

bool DrawTabsAtStops(wxListBox* list, int stopPixels) {
    void *column = nullptr, *cell = nullptr;
    if (stopPixels <= 0 || !TextCell(list, &column, &cell)) return false;
    ToolkitCalls::Get().setCellDataFunc(column, cell, PrepareTabbedRow,
                                        new TabbedList{list, stopPixels * kLayoutUnitsPerPixel}, ForgetTabbedList);
    return true;
}

void StopDrawingTabs(wxListBox* list) {
    void *column = nullptr, *cell = nullptr;
    if (TextCell(list, &column, &cell)) ToolkitCalls::Get().setCellDataFunc(column, cell, nullptr, nullptr, nullptr);
}
