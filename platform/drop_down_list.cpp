// Drop-down list boxes whose lists open below their box, bounded, from their
// first entry, and that take any number of entries at the cost of each.
#include "platform/drop_down_list.h"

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
void gtk_cell_view_set_fit_model(GtkWidget* cellView, int fitModel);
int gtk_widget_get_visible(GtkWidget* widget);
void gtk_container_foreach(GtkWidget* container, void (*callback)(GtkWidget* child, void* data), void* data);
void g_object_get(void* object, const char* firstProperty, ...);
void g_object_unref(void* object);
GtkWidget* gtk_widget_get_parent(GtkWidget* widget);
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

// The head of the toolkit's event record (GDK 3's GdkEvent): its kind.
struct ToolkitEvent {
    int type;
};
constexpr int kButtonPress = 4;

// The box's list (the toolkit's menu of its entries) holds the entries only
// from the moment the box is asked to open until its entries next change.
// Laid out in one column, as it must be to hang below the box, the toolkit's
// list builds itself whole anew at every entry added, changed or removed:
// filling a box of 100 entries one at a time would build 10,000 entries, and
// emptying it as it goes 5,000 more; and each entry is a window of its own.
// (Until the list first opens, an assistive tool finds the entries in the
// box's model only, not as the list's children.)
void ListHoldsEntries(GtkWidget* box, bool holds) {
    void* model = nullptr;
    if (holds) g_object_get(box, "model", &model, nullptr);
    for (ToolkitList* m = gtk_menu_get_for_attach_widget(box); m; m = m->next) {
        void* now = nullptr;
        g_object_get(m->data, "model", &now, nullptr);
        if (now != model) g_object_set(m->data, "model", model, nullptr);
        if (now) g_object_unref(now);
    }
    if (model) g_object_unref(model);
}

// Asked to open by a key or an assistive tool.
extern "C" void BoxAboutToOpen(GtkWidget* box, void*) { ListHoldsEntries(box, true); }

// A click opens the list from the button inside the box, before the box
// hears of it.
extern "C" int BoxButtonEvent(GtkWidget*, const ToolkitEvent* event, GtkWidget* box) {
    if (event != nullptr && event->type == kButtonPress) ListHoldsEntries(box, true);
    return 0;  // the toolkit goes on with it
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
    g_signal_connect_data(widget, "popup", reinterpret_cast<void (*)()>(BoxAboutToOpen), nullptr, nullptr, 0);
    // (What lies between the box and the entry it shows, the button among
    // them, belongs to the toolkit.)
    if (GtkWidget* shown = gtk_bin_get_child(widget))
        for (GtkWidget* w = gtk_widget_get_parent(shown); w != nullptr && w != widget; w = gtk_widget_get_parent(w))
            g_signal_connect_data(w, "event", reinterpret_cast<void (*)()>(BoxButtonEvent), widget, nullptr, 0);
    // (The list of the box's menus belongs to the toolkit.)
    for (ToolkitList* m = gtk_menu_get_for_attach_widget(widget); m; m = m->next) {
        auto* menu = static_cast<GtkWidget*>(m->data);
        g_signal_connect_data(menu, "show", reinterpret_cast<void (*)()>(ListAboutToOpen),
                              new DropDownList{widget, openHeight}, ForgetList, 0);
    }
}

}  // namespace

DropDownBox::DropDownBox(wxWindow* parent, int id, const wxPoint& pos, int width, int openHeight)
    : wxChoice(parent, id, pos, wxSize(width, wxDefaultCoord)) {
    OpenListBelowBox(this, openHeight);
    // The closed box measures the entry it shows, not every entry of its
    // list each time it is measured (the layout measures the box several
    // times, and gives it the room its longest entry needs, bounded).
    if (GtkWidget* shown = gtk_bin_get_child(GetHandle())) gtk_cell_view_set_fit_model(shown, 0);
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
#else
DropDownBox::DropDownBox(wxWindow* parent, int id, const wxPoint& pos, int width, int)
    : wxChoice(parent, id, pos, wxSize(width, wxDefaultCoord)) {}
DropDownBox::~DropDownBox() = default;
void DropDownBox::EntriesChanging() {}
int DropDownBox::DoInsertItems(const wxArrayStringsAdapter& items, unsigned pos, void** clientData,
                               wxClientDataType type) {
    return wxChoice::DoInsertItems(items, pos, clientData, type);
}
void DropDownBox::DoDeleteOneItem(unsigned n) { wxChoice::DoDeleteOneItem(n); }
void DropDownBox::DoClear() { wxChoice::DoClear(); }
void DropDownBox::SetString(unsigned n, const wxString& text) { wxChoice::SetString(n, text); }
#endif
