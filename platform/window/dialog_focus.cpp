// A dialog takes the keyboard focus with the first key that reaches it
// through another window of the program (its modal grab): that window loses
// it meanwhile, as a window does when another becomes active. When that
// window loses the X focus the dialog loses its focus too; when the dialog
// hides, the window that still has the X focus gets its own back. Each focus
// change is made as the toolkit makes one for a window that becomes active or
// inactive (its tree view's search popup is focused the same way): a
// focus-change event to the top-level window, which passes it on to its
// focused control.
#include "platform/window/dialog_focus.h"

#include <gtk/gtk.h>

namespace {

// The focus a dialog holds for a window whose keys come to it: that window,
// held weakly, and its focus-out handler.
struct Loan {
    GtkWidget* lender = nullptr;
    gulong lenderFocusOut = 0;

    void Forget() {
        if (lender == nullptr) return;
        g_signal_handler_disconnect(lender, lenderFocusOut);
        g_object_remove_weak_pointer(G_OBJECT(lender), reinterpret_cast<gpointer*>(&lender));
        lender = nullptr;
    }
    ~Loan() { Forget(); }
};

constexpr const char* kLoanKey = "mc-focus-loan";

Loan* LoanOf(GtkWidget* dialog) { return static_cast<Loan*>(g_object_get_data(G_OBJECT(dialog), kLoanKey)); }

// A focus change of a top-level window as the toolkit makes one: the window
// takes or loses the toplevel focus, and its focused control with it.
void SendFocusChange(GtkWidget* window, bool in) {
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    if (gdkWindow == nullptr) return;
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(gdkWindow));
    event->focus_change.send_event = TRUE;
    event->focus_change.in = in ? TRUE : FALSE;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdkWindow));
    if (GdkDevice* keyboard = seat ? gdk_seat_get_keyboard(seat) : nullptr) gdk_event_set_device(event, keyboard);
    gtk_widget_send_focus_change(window, event);
    gdk_event_free(event);
}

// The loan ends: the dialog loses the focus it was lent, and the window that
// lent it gets it back when it still has the X focus.
void GiveBack(GtkWidget* dialog, bool lenderKeepsXFocus) {
    Loan* loan = LoanOf(dialog);
    if (loan == nullptr || loan->lender == nullptr) return;
    GtkWidget* lender = loan->lender;
    g_object_ref(lender);
    loan->Forget();
    SendFocusChange(dialog, false);
    if (lenderKeepsXFocus) SendFocusChange(lender, true);
    g_object_unref(lender);
}

// The X focus left the window that lent the focus (a focus change of our own
// is none).
gboolean LenderLostFocus(GtkWidget*, GdkEventFocus* event, gpointer dialog) {
    if (!event->send_event) GiveBack(GTK_WIDGET(dialog), false);
    return FALSE;
}

// A key that comes from another top-level window of the program, while the
// dialog has no focus: the dialog takes it for that window.
gboolean KeyFromElsewhere(GtkWidget* dialog, GdkEvent* event, gpointer) {
    if (event == nullptr || event->type != GDK_KEY_PRESS || event->key.window == nullptr) return FALSE;
    if (gtk_window_has_toplevel_focus(GTK_WINDOW(dialog))) return FALSE;
    GdkWindow* from = gdk_window_get_toplevel(event->key.window);
    if (from == gtk_widget_get_window(dialog)) return FALSE;
    gpointer owner = nullptr;
    gdk_window_get_user_data(from, &owner);
    if (!GTK_IS_WINDOW(owner)) return FALSE;
    Loan* loan = LoanOf(dialog);
    loan->Forget();
    loan->lender = GTK_WIDGET(owner);
    g_object_add_weak_pointer(G_OBJECT(loan->lender), reinterpret_cast<gpointer*>(&loan->lender));
    loan->lenderFocusOut = g_signal_connect(loan->lender, "focus-out-event", G_CALLBACK(LenderLostFocus), dialog);
    SendFocusChange(loan->lender, false);
    SendFocusChange(dialog, true);
    return FALSE;  // the key goes on, to the focused control
}

// The X focus came to the dialog itself: the focus is its own now, and it
// loses it as any window does.
gboolean OwnFocus(GtkWidget* dialog, GdkEventFocus* event, gpointer) {
    if (!event->send_event)
        if (Loan* loan = LoanOf(dialog)) loan->Forget();
    return FALSE;
}

void Hidden(GtkWidget* dialog, gpointer) { GiveBack(dialog, true); }

}  // namespace

void TakeFocusWithKeysFromElsewhere(wxWindow* dialog) {
    GtkWidget* window = static_cast<GtkWidget*>(dialog->GetHandle());
    g_object_set_data_full(G_OBJECT(window), kLoanKey, new Loan,
                           [](gpointer loan) { delete static_cast<Loan*>(loan); });
    g_signal_connect(window, "event", G_CALLBACK(KeyFromElsewhere), nullptr);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(OwnFocus), nullptr);
    g_signal_connect(window, "hide", G_CALLBACK(Hidden), nullptr);
}
