// The owner of a modal window disabled while it runs: the toolkit's window
// made insensitive, its focused control remembered (the toolkit takes the
// focus from a control that becomes insensitive) and focused again, and its
// modal grab taken again, once the last run over it ends.
#include "platform/window/modal_owner.h"

#include <gtk/gtk.h>

namespace {

// What a disabled owner keeps while it is disabled: how many modal runs hold
// it so, whether the program had disabled it itself (it stays so), and the
// control that had its focus (held weakly).
struct Held {
    int runs = 0;
    bool disabledBefore = false;
    GtkWidget* focus = nullptr;

    void Keep(GtkWidget* control) {
        Forget();
        focus = control;
        if (focus != nullptr) g_object_add_weak_pointer(G_OBJECT(focus), reinterpret_cast<gpointer*>(&focus));
    }
    void Forget() {
        if (focus != nullptr) g_object_remove_weak_pointer(G_OBJECT(focus), reinterpret_cast<gpointer*>(&focus));
        focus = nullptr;
    }
    ~Held() { Forget(); }
};

constexpr const char* kHeldKey = "mc-modal-owner";

GtkWidget* WidgetOf(wxWindow* window) { return static_cast<GtkWidget*>(window->GetHandle()); }

Held* HeldOf(wxWindow* owner) {
    GtkWidget* w = owner != nullptr ? WidgetOf(owner) : nullptr;
    return w != nullptr ? static_cast<Held*>(g_object_get_data(G_OBJECT(w), kHeldKey)) : nullptr;
}

}  // namespace

ModalOwnerDisabled::ModalOwnerDisabled(wxWindow* owner) : owner_(owner) {
    GtkWidget* window = owner != nullptr ? WidgetOf(owner) : nullptr;
    if (window == nullptr || !GTK_IS_WINDOW(window)) {
        owner_ = nullptr;
        return;
    }
    Held* held = HeldOf(owner);
    if (held == nullptr) {
        held = new Held;
        g_object_set_data_full(G_OBJECT(window), kHeldKey, held, [](gpointer h) { delete static_cast<Held*>(h); });
    }
    if (held->runs++ > 0) return;
    held->disabledBefore = !owner->IsThisEnabled();
    held->Keep(gtk_window_get_focus(GTK_WINDOW(window)));
    owner->Disable();
}

ModalOwnerDisabled::~ModalOwnerDisabled() {
    wxWindow* owner = owner_.get();
    Held* held = HeldOf(owner);
    if (held == nullptr || --held->runs > 0 || held->disabledBefore) return;
    owner->Enable();
    GtkWidget* window = WidgetOf(owner);
    if (GtkWidget* focus = held->focus; focus != nullptr && gtk_widget_is_ancestor(focus, window) &&
                                        gtk_widget_is_sensitive(focus) && gtk_widget_get_visible(focus))
        gtk_widget_grab_focus(focus);
    held->Forget();
    if (gtk_window_get_modal(GTK_WINDOW(window)) && gtk_widget_get_visible(window) && !gtk_widget_has_grab(window))
        gtk_grab_add(window);
}

bool DisabledByAModalWindow(wxWindow* owner) {
    const Held* held = HeldOf(owner);
    return held != nullptr && held->runs > 0;
}
