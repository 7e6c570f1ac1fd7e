// The tests' one way into the toolkit's own widgets, through GTK's headers:
// what the program's window layer does not show. The toolkit's own dialogs
// (the message boxes), read straight from their widgets (their title,
// buttons with labels, which one is the default, where they are on the
// screen), closed as a window manager's close box closes them; where a
// widget lies on the screen; the display's stacking order of the top-level
// windows; and a probe that runs while a modal loop waits.
#pragma once

#include <gtk/gtk.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace native {

struct Button {
    std::string label;
    bool isDefault = false;
    int x = 0, y = 0, width = 0, height = 0;  // on the screen
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

struct Dialog {
    GtkWindow* window = nullptr;  // the toolkit's window
    unsigned long xid = 0;        // its X window
    std::string title;
    std::vector<Button> buttons;  // left to right
    std::vector<std::string> Labels() const {
        std::vector<std::string> l;
        for (const Button& b : buttons) l.push_back(b.label);
        return l;
    }
};

// Where a shown widget lies on the screen.
inline wxRect ScreenRect(GtkWidget* widget) {
    GtkAllocation a{};
    gtk_widget_get_allocation(widget, &a);
    int ox = 0, oy = 0;
    if (GdkWindow* w = gtk_widget_get_window(widget)) gdk_window_get_origin(w, &ox, &oy);
    return {ox + a.x, oy + a.y, a.width, a.height};
}

// The X window of a realised toplevel window (0 before it is realised).
unsigned long XWindowOf(GtkWindow* window);

namespace detail {

inline void CollectButtons(GtkWidget* widget, gpointer out) {
    auto& buttons = *static_cast<std::vector<Button>*>(out);
    if (GTK_IS_BUTTON(widget) && gtk_widget_get_mapped(widget)) {
        Button b;
        if (const char* l = gtk_button_get_label(GTK_BUTTON(widget))) b.label = l;
        b.isDefault = gtk_widget_has_default(widget) != 0;
        const wxRect r = ScreenRect(widget);
        b.x = r.x;
        b.y = r.y;
        b.width = r.width;
        b.height = r.height;
        buttons.push_back(b);
        return;
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), CollectButtons, out);
}

}  // namespace detail

// The shown toolkit dialog with this title, if there is one.
inline std::optional<Dialog> Find(const std::string& title) {
    std::optional<Dialog> found;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (!GTK_IS_DIALOG(w) || !gtk_widget_get_mapped(w)) continue;
        const char* t = gtk_window_get_title(GTK_WINDOW(w));
        if (!t || title != t) continue;
        Dialog d;
        d.window = GTK_WINDOW(w);
        d.title = t;
        d.xid = XWindowOf(d.window);
        gtk_container_forall(GTK_CONTAINER(w), detail::CollectButtons, &d.buttons);
        std::sort(d.buttons.begin(), d.buttons.end(), [](const Button& a, const Button& b) { return a.x < b.x; });
        found = d;
    }
    g_list_free(all);
    return found;
}

// The X windows that are children of the root, the topmost first (without a
// window manager these are the top-level windows themselves).
std::vector<unsigned long> StackingTopFirst();

// Asks the dialog to close as the window manager's close box does.
inline void Close(const Dialog& d) { gtk_window_close(d.window); }

// Calls probe every 50 ms on the GUI thread, also while a modal loop runs,
// until it returns true; stops with the object. A probe that runs a modal
// loop itself (its script opened a dialog) is not called again inside it.
class Prober : public wxTimer {
public:
    explicit Prober(std::function<bool()> probe) : probe_(std::move(probe)) { Start(50); }
    ~Prober() override { Stop(); }
    void Notify() override {
        if (done_ || probing_) return;
        probing_ = true;
        done_ = probe_();
        probing_ = false;
        if (done_) Stop();
    }
    bool Done() const { return done_; }

private:
    std::function<bool()> probe_;
    bool done_ = false;
    bool probing_ = false;
};

// The toolkit's file choosers that still exist, shown or hidden.
inline int FileChoosersAlive() {
    int n = 0;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) n += GTK_IS_FILE_CHOOSER_DIALOG(l->data) ? 1 : 0;
    g_list_free(all);
    return n;
}

}  // namespace native
