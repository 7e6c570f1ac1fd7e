// Drop-down lists that open below their box, bounded, from their first entry.
#include "platform/drop_down_list.h"

#include <gtk/gtk.h>

#include <wx/choice.h>

#include <algorithm>

#include "platform/resources.h"

namespace {

// Below the box, or above it where only there it fits; along the box, never
// over it; cut to the room on the screen, scrolling the rest.
constexpr GdkAnchorHints kBelowTheBox = GdkAnchorHints(GDK_ANCHOR_FLIP_Y | GDK_ANCHOR_SLIDE_X | GDK_ANCHOR_RESIZE_Y);

struct DropDownList {
    GtkWidget* box;
    int openHeight;
};

// How many entries a list has, and the tallest one's height.
struct Entries {
    int count = 0;
    int tallest = 0;
};

void MeasureEntry(GtkWidget* entry, gpointer entries) {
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
void ListAboutToOpen(GtkWidget* menu, gpointer data) {
    const auto* list = static_cast<const DropDownList*>(data);
    // The toolkit hangs the list from the text inside the box: moved to the
    // box's own left and bottom edges.
    GtkAllocation box{}, text{};
    gtk_widget_get_allocation(list->box, &box);
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(list->box))) gtk_widget_get_allocation(child, &text);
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
    gtk_container_foreach(GTK_CONTAINER(menu), MeasureEntry, &entries);
    const int shown = std::max(1, (list->openHeight - box.height) / std::max(1, DialogUnitsToPixelsY(8)));
    if (entries.count > shown) height -= (entries.count - shown) * entries.tallest;
    // The list's window is made resizable: the toolkit keeps a fixed-size
    // one at all its entries' height.
    GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(menu));
    gtk_window_set_resizable(window, TRUE);
    gtk_window_set_default_size(window, -1, std::max(1, height));
}

void ForgetList(gpointer list, GClosure*) { delete static_cast<DropDownList*>(list); }

}  // namespace

void OpenListBelowBox(wxChoice* box, int openHeight) {
    GtkWidget* widget = box->GetHandle();
    // Laid out in one column the list hangs below the box; laid out as a menu
    // it would be placed so that its chosen entry covers the box.
    g_object_set(widget, "wrap-width", 1, nullptr);
    // (The list of the box's menus belongs to the toolkit.)
    for (GList* m = gtk_menu_get_for_attach_widget(widget); m; m = m->next)
        g_signal_connect_data(m->data, "show", G_CALLBACK(ListAboutToOpen), new DropDownList{widget, openHeight},
                              ForgetList, GConnectFlags(0));
}
