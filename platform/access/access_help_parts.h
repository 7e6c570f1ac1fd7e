// What the help viewer's page and contents share, inside the bridge: each is
// one drawing area of the framework's, given an accessible object of ours
// that is a toolkit widget's object itself (its states, focus and place are
// the toolkit's; only its children and what they say are ours), and each is
// exposed by its own file.
#pragma once

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

class wxHtmlWindow;
class wxTreeCtrl;

namespace a11y {

// Makes the area's accessible object (referenced for the caller).
using MakeAccessible = AtkObject* (*)(GtkWidget* area);

// From now on the area's accessible object is the one `make` makes when a
// client first asks; it says it is gone when the area is destroyed.
void GiveAreaObject(GtkWidget* area, MakeAccessible make);

// Keeps a C++ value with a widget, deleted with it.
template <typename T>
void Keep(GtkWidget* widget, const char* key, T* value) {
    g_object_set_data_full(G_OBJECT(widget), key, value, [](gpointer p) { delete static_cast<T*>(p); });
}

// One of our objects held through a client's call that it answers: the page
// or the contents found anew inside the call drop their references to the
// blocks, links and entries of before, possibly the one answering, which the
// bridge calls with no reference of its own. A null object is not held.
class Held {
public:
    explicit Held(gpointer object) : object_(object ? g_object_ref(object) : nullptr) {}
    ~Held() {
        if (object_) g_object_unref(object_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    gpointer object_;
};

// The component of an area's object: the toolkit's place of a widget's
// object while the area is on the screen; at its window's corner otherwise
// (the toolkit would answer with the least integers).
void AreaComponent(AtkComponentIface* iface);

// The layer of the objects inside an area.
AtkLayer WidgetLayer(AtkComponent*);

// The page (access_help_page.cpp) and the contents (access_help_contents.cpp)
// made readable.
void ExposePage(wxHtmlWindow* html);
void ExposeTree(wxTreeCtrl* tree);

}  // namespace a11y
