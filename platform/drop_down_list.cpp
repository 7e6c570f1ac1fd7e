// Drop-down list boxes whose lists open below their box, bounded, from their
// first entry, and that take any number of entries at the cost of each.
#include "platform/drop_down_list.h"

#include <gtk/gtk.h>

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

// The box's list (the toolkit's menu of its entries) holds the entries only
// from the moment the box is asked to open until its entries next change.
// Laid out in one column, as it must be to hang below the box, the toolkit's
// list builds itself whole anew at every entry added, changed or removed:
// filling a box of 100 entries one at a time would build 10,000 entries, and
// emptying it as it goes 5,000 more; and each entry is a window of its own.
// (Until the list first opens, an assistive tool finds the entries in the
// box's model only, not as the list's children.)
void ListHoldsEntries(GtkWidget* box, bool holds) {
    GtkTreeModel* model = holds ? gtk_combo_box_get_model(GTK_COMBO_BOX(box)) : nullptr;
    for (GList* m = gtk_menu_get_for_attach_widget(box); m; m = m->next) {
        GtkTreeModel* now = nullptr;
        g_object_get(m->data, "model", &now, nullptr);
        if (now != model) g_object_set(m->data, "model", model, nullptr);
        if (now) g_object_unref(now);
    }
}

// Asked to open by a key or an assistive tool.
void BoxAboutToOpen(GtkWidget* box, gpointer) { ListHoldsEntries(box, true); }

// A click opens the list from the button inside the box, before the box
// hears of it.
gboolean BoxButtonEvent(GtkWidget*, GdkEvent* event, gpointer box) {
    if (event != nullptr && event->type == GDK_BUTTON_PRESS) ListHoldsEntries(GTK_WIDGET(box), true);
    return FALSE;  // the toolkit goes on with it
}

// The list of `box` opens below the box, its left edge on the box's (above
// the box instead where only there it fits whole; cut to the room on the
// screen, scrolling, where it fits nowhere), as wide as the box at least. It
// shows all its entries, or, when they are more, as many as the template's
// open height `openHeight` (box and list, in pixels) holds below the box, a
// line of the dialog font an entry, and scrolls. The toolkit would otherwise
// lay the list over the box so that the chosen entry covers it, which makes
// a long list as tall as the screen with blank space above its first entry.
void OpenListBelowBox(wxChoice* box, int openHeight) {
    GtkWidget* widget = box->GetHandle();
    // Laid out in one column the list hangs below the box; laid out as a menu
    // it would be placed so that its chosen entry covers the box.
    g_object_set(widget, "wrap-width", 1, nullptr);
    // Filled before it opens.
    g_signal_connect(widget, "popup", G_CALLBACK(BoxAboutToOpen), nullptr);
    // (What lies between the box and the entry it shows, the button among
    // them, belongs to the toolkit.)
    if (GtkWidget* shown = gtk_bin_get_child(GTK_BIN(widget)))
        for (GtkWidget* w = gtk_widget_get_parent(shown); w != nullptr && w != widget; w = gtk_widget_get_parent(w))
            g_signal_connect(w, "event", G_CALLBACK(BoxButtonEvent), widget);
    // (The list of the box's menus belongs to the toolkit.)
    for (GList* m = gtk_menu_get_for_attach_widget(widget); m; m = m->next)
        g_signal_connect_data(m->data, "show", G_CALLBACK(ListAboutToOpen), new DropDownList{widget, openHeight},
                              ForgetList, GConnectFlags(0));
}

}  // namespace

DropDownBox::DropDownBox(wxWindow* parent, int id, const wxPoint& pos, int width, int openHeight)
    : wxChoice(parent, id, pos, wxSize(width, wxDefaultCoord)) {
    OpenListBelowBox(this, openHeight);
    // The closed box measures the entry it shows, not every entry of its
    // list each time it is measured (the layout measures the box several
    // times, and gives it the room its longest entry needs, bounded).
    if (GtkWidget* shown = gtk_bin_get_child(GTK_BIN(GetHandle())))
        gtk_cell_view_set_fit_model(GTK_CELL_VIEW(shown), FALSE);
    EntriesChanging();
}

// The toolkit's box empties itself as it goes.
DropDownBox::~DropDownBox() { EntriesChanging(); }

void DropDownBox::EntriesChanging() { ListHoldsEntries(GetHandle(), false); }

int DropDownBox::DoInsertItems(const wxArrayStringsAdapter& items, unsigned pos, void** clientData,
                               wxClientDataType type) {
    EntriesChanging();
    return wxChoice::DoInsertItems(items, pos, clientData, type);
}

void DropDownBox::DoDeleteOneItem(unsigned n) {
    EntriesChanging();
    wxChoice::DoDeleteOneItem(n);
}

void DropDownBox::DoClear() {
    EntriesChanging();
    wxChoice::DoClear();
}

void DropDownBox::SetString(unsigned n, const wxString& text) {
    EntriesChanging();
    wxChoice::SetString(n, text);
}
