// Drop-down list boxes whose lists open below their box, bounded, from their
// first entry, and that take any number of entries at the cost of each.
#include "platform/window/drop_down_list.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "platform/window/resources.h"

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

// The box's list (the toolkit's menu of its entries) is let go of its entries
// while they change, and takes them again all at once: when the box is asked
// to open, or soon after, in the program's idle time, once the box shows
// (below). Laid out in one column, as it must be to hang below the box, the
// toolkit's list builds itself whole anew at every entry added, changed or
// removed: filling a box of 100 entries one at a time would build 10,000
// entries, and emptying it as it goes 5,000 more; and each entry is a window
// of its own. (An assistive tool reads a closed box's entries as its list's
// children.)
void ListHoldsEntries(GtkWidget* box, bool holds) {
    GtkTreeModel* model = holds ? gtk_combo_box_get_model(GTK_COMBO_BOX(box)) : nullptr;
    for (GList* m = gtk_menu_get_for_attach_widget(box); m; m = m->next) {
        GtkTreeModel* now = nullptr;
        g_object_get(m->data, "model", &now, nullptr);
        if (now != model) g_object_set(m->data, "model", model, nullptr);
        if (now) g_object_unref(now);
    }
}

// The boxes on the screen whose lists wait for their entries, oldest first,
// and the timer that hands them their entries a few at a time: all the lists
// of a dialog built at once would hold up its first drawing (the MIDI
// mapper's sixteen lists of 100 entries take longer to build than the rest of
// the dialog), and a list built in one go costs a few milliseconds. A box
// shown is filled within a few tenths of a second, the dialog answering keys
// and clicks in between; the timer stops once none waits.
std::vector<GtkWidget*> g_waiting;
guint g_filling = 0;

// Lists filled at one tick: until this much time (microseconds) is spent,
// at least one; and the pause (milliseconds) between ticks, in which what
// the user does and the toolkit's drawing come first.
constexpr gint64 kFillSlice = 8000;
constexpr guint kFillPause = 20;

gboolean FillWaitingLists(gpointer) {
    const gint64 start = g_get_monotonic_time();
    while (!g_waiting.empty() && g_get_monotonic_time() - start < kFillSlice) {
        GtkWidget* box = g_waiting.front();
        g_waiting.erase(g_waiting.begin());
        ListHoldsEntries(box, true);
    }
    if (!g_waiting.empty()) return G_SOURCE_CONTINUE;
    g_filling = 0;
    return G_SOURCE_REMOVE;
}

void StopWaiting(GtkWidget* box) {
    g_waiting.erase(std::remove(g_waiting.begin(), g_waiting.end(), box), g_waiting.end());
    if (g_waiting.empty() && g_filling != 0) {
        g_source_remove(g_filling);
        g_filling = 0;
    }
}

// A box that does not show waits until it does (BoxShown).
void WaitForEntries(GtkWidget* box) {
    if (!gtk_widget_get_mapped(box) || std::find(g_waiting.begin(), g_waiting.end(), box) != g_waiting.end())
        return;
    g_waiting.push_back(box);
    if (g_filling == 0) g_filling = g_timeout_add_full(G_PRIORITY_LOW, kFillPause, FillWaitingLists, nullptr, nullptr);
}

void BoxShown(GtkWidget* box, gpointer) { WaitForEntries(box); }

// Asked to open by a key or an assistive tool: filled at once.
void BoxAboutToOpen(GtkWidget* box, gpointer) {
    StopWaiting(box);
    ListHoldsEntries(box, true);
}

// A click opens the list from the button inside the box, before the box
// hears of it.
gboolean BoxButtonEvent(GtkWidget*, GdkEvent* event, gpointer box) {
    if (event != nullptr && event->type == GDK_BUTTON_PRESS) BoxAboutToOpen(GTK_WIDGET(box), nullptr);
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
    // And in idle time once it shows.
    g_signal_connect(widget, "map", G_CALLBACK(BoxShown), nullptr);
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
DropDownBox::~DropDownBox() {
    StopWaiting(GetHandle());
    ListHoldsEntries(GetHandle(), false);
}

void DropDownBox::EntriesChanging() {
    ListHoldsEntries(GetHandle(), false);
    WaitForEntries(GetHandle());
}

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
