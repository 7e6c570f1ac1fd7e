// Drop-down lists that open below their box, bounded, from their first entry.
#include "platform/drop_down_list.h"

#include <wx/choice.h>

#include <algorithm>

#include "platform/resources.h"

#ifdef __WXGTK3__
// The few toolkit functions this needs (GTK 3 and GObject, whose binary
// interface is stable), declared here rather than through the toolkit's
// headers, which the program does not build against.
struct ToolkitList {
    void* data;
    ToolkitList* next;
    ToolkitList* prev;
};
struct ToolkitRect {
    int x, y, width, height;
};
extern "C" {
void g_object_set(void* object, const char* firstProperty, ...);
unsigned long g_signal_connect_data(void* instance, const char* signal, void (*handler)(), void* data,
                                    void (*destroyData)(void* data, void* closure), int flags);
ToolkitList* gtk_menu_get_for_attach_widget(GtkWidget* widget);
void gtk_widget_set_size_request(GtkWidget* widget, int width, int height);
void gtk_widget_get_preferred_height(GtkWidget* widget, int* minimum, int* natural);
GtkWidget* gtk_widget_get_toplevel(GtkWidget* widget);
void gtk_window_set_default_size(GtkWidget* window, int width, int height);
void gtk_window_set_resizable(GtkWidget* window, int resizable);
void gtk_widget_get_allocation(GtkWidget* widget, ToolkitRect* allocation);
GtkWidget* gtk_bin_get_child(GtkWidget* bin);
int gtk_widget_get_visible(GtkWidget* widget);
void gtk_container_foreach(GtkWidget* container, void (*callback)(GtkWidget* child, void* data), void* data);
}

namespace {

// GDK's anchor hints: how a pop-up may move or shrink to stay on the screen.
constexpr unsigned kAnchorFlipY = 1u << 1, kAnchorSlideX = 1u << 2, kAnchorResizeY = 1u << 5;
// Below the box, or above it where only there it fits; along the box, never
// over it; cut to the room on the screen, scrolling the rest.
constexpr unsigned kBelowTheBox = kAnchorFlipY | kAnchorSlideX | kAnchorResizeY;

struct DropDownList {
    GtkWidget* box;
    int openHeight;
};

// How many entries a list has, and the tallest one's height.
struct Entries {
    int count = 0;
    int tallest = 0;
};

extern "C" void MeasureEntry(GtkWidget* entry, void* entries) {
    if (!gtk_widget_get_visible(entry)) return;
    auto* e = static_cast<Entries*>(entries);
    int least = 0, natural = 0;
    gtk_widget_get_preferred_height(entry, &least, &natural);
    ++e->count;
    e->tallest = std::max(e->tallest, natural);
}

// The toolkit shows the list's menu just before it places it on the screen:
// the moment to put our placement in place of the toolkit's (which it has
// set by then) and to size the list, whose entries are measurable now.
extern "C" void ListAboutToOpen(GtkWidget* menu, DropDownList* list) {
    // The toolkit hangs the list from the text inside the box: moved to the
    // box's own left and bottom edges.
    ToolkitRect box{}, text{};
    gtk_widget_get_allocation(list->box, &box);
    if (GtkWidget* child = gtk_bin_get_child(list->box)) gtk_widget_get_allocation(child, &text);
    else text = box;
    g_object_set(menu, "anchor-hints", kBelowTheBox, "rect-anchor-dx", box.x - text.x, "rect-anchor-dy",
                 (box.y + box.height) - (text.y + text.height), nullptr);
    // As wide as the box at least. As tall as its entries, but no more of
    // them than the template's open height holds below the box, a line of
    // the dialog font (8 units) an entry: the template counts in lines, the
    // toolkit's entries are taller.
    gtk_widget_set_size_request(menu, box.width, -1);
    int least = 0, height = 0;
    gtk_widget_get_preferred_height(menu, &least, &height);
    Entries entries;
    gtk_container_foreach(menu, MeasureEntry, &entries);
    const int shown = std::max(1, (list->openHeight - box.height) / std::max(1, DialogUnitsToPixelsY(8)));
    if (entries.count > shown) height -= (entries.count - shown) * entries.tallest;
    // The list's window is made resizable: the toolkit keeps a fixed-size
    // one at all its entries' height.
    GtkWidget* window = gtk_widget_get_toplevel(menu);
    gtk_window_set_resizable(window, 1);
    gtk_window_set_default_size(window, -1, std::max(1, height));
}

extern "C" void ForgetList(void* list, void*) { delete static_cast<DropDownList*>(list); }

}  // namespace

void OpenListBelowBox(wxChoice* box, int openHeight) {
    GtkWidget* widget = box->GetHandle();
    // Laid out in one column the list hangs below the box; laid out as a menu
    // it would be placed so that its chosen entry covers the box.
    g_object_set(widget, "wrap-width", 1, nullptr);
    // (The list of the box's menus belongs to the toolkit.)
    for (ToolkitList* m = gtk_menu_get_for_attach_widget(widget); m; m = m->next) {
        auto* menu = static_cast<GtkWidget*>(m->data);
        g_signal_connect_data(menu, "show", reinterpret_cast<void (*)()>(ListAboutToOpen),
                              new DropDownList{widget, openHeight}, ForgetList, 0);
    }
}
#else
void OpenListBelowBox(wxChoice*, int) {}
#endif
