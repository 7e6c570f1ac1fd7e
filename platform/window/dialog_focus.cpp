// A dialog takes the keyboard focus with the first key that reaches it
// through another window of the program (its modal grab). It takes it from
// the window that holds it then, which loses it meanwhile, as a window does
// when another becomes active; and it gives it back, as it hides, to the
// window it lent it from: the dialog it was opened from while that one runs
// modally (which holds the grab under it), else the window that held the
// focus. Dialogs opened one from another thus pass the focus up and down
// their stack, and only the top one has it. Every loan stands on the window
// that has the X focus: when that window loses the X focus, each dialog that
// holds the focus through it loses it too. Each focus change is made as the
// toolkit makes one for a window that becomes active or inactive (its tree
// view's search popup is focused the same way): a focus-change event to the
// top-level window, which passes it on to its focused control.
#include "platform/window/dialog_focus.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace {

// Holds a window weakly: null once the window is gone.
void Hold(GtkWidget*& slot, GtkWidget* window) {
    slot = window;
    if (window != nullptr) g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&slot));
}
void Release(GtkWidget*& slot) {
    if (slot != nullptr) g_object_remove_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
    slot = nullptr;
}

gboolean HolderLostFocus(GtkWidget*, GdkEventFocus* event, gpointer dialog);

// The focus a dialog holds for another window: the window it gives the focus
// back to (`lender`), and the window with the X focus that the loan stands on
// (`holder`, the lender itself or the window the lender's own loan stands
// on), with its focus-out handler. Both held weakly.
struct Loan {
    GtkWidget* lender = nullptr;
    GtkWidget* holder = nullptr;
    gulong holderFocusOut = 0;

    bool Held() const { return holder != nullptr; }
    void Take(GtkWidget* dialog, GtkWidget* from, GtkWidget* on) {
        Forget();
        Hold(lender, from);
        Hold(holder, on);
        holderFocusOut = g_signal_connect(holder, "focus-out-event", G_CALLBACK(HolderLostFocus), dialog);
    }
    void Lend(GtkWidget* from) {
        Release(lender);
        Hold(lender, from);
    }
    void Forget() {
        if (holder != nullptr) g_signal_handler_disconnect(holder, holderFocusOut);
        Release(holder);
        Release(lender);
    }
    ~Loan() { Forget(); }
};

constexpr const char* kLoanKey = "mc-focus-loan";

Loan* LoanOf(GtkWidget* window) { return static_cast<Loan*>(g_object_get_data(G_OBJECT(window), kLoanKey)); }

// The dialogs shown modally, in the order they showed: each was opened from
// the one before it.
std::vector<GtkWidget*>& ModalStack() {
    static std::vector<GtkWidget*> stack;
    return stack;
}

void LeaveModalStack(GtkWidget* dialog) {
    std::vector<GtkWidget*>& stack = ModalStack();
    stack.erase(std::remove(stack.begin(), stack.end(), dialog), stack.end());
}

// The dialog running modally that this one was opened from, if any.
GtkWidget* OuterOf(GtkWidget* dialog) {
    const std::vector<GtkWidget*>& stack = ModalStack();
    const auto at = std::find(stack.begin(), stack.end(), dialog);
    return at == stack.end() || at == stack.begin() ? nullptr : *(at - 1);
}

// The program's shown window, other than `dialog`, that holds the focus.
GtkWidget* FocusedWindowBeside(GtkWidget* dialog) {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* focused = nullptr;
    for (GList* w = windows; w && !focused; w = w->next)
        if (w->data != dialog && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
            gtk_window_has_toplevel_focus(GTK_WINDOW(w->data)))
            focused = GTK_WIDGET(w->data);
    g_list_free(windows);
    return focused;
}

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

// The dialog holds the focus for the window it lends it from, standing on
// `holder`'s X focus; `focused` held it until now. The dialog it was opened
// from lends it, and that one holds it in turn for the window that held it,
// unless it holds it already or has the X focus itself: no focus change is
// made for it, as the focus only passes through it.
void StandOn(GtkWidget* dialog, GtkWidget* holder, GtkWidget* focused) {
    GtkWidget* outer = OuterOf(dialog);
    if (outer != nullptr && outer != holder && outer != focused && !LoanOf(outer)->Held())
        StandOn(outer, holder, focused);
    LoanOf(dialog)->Take(dialog, outer ? outer : focused ? focused : holder, holder);
}

// The loan ends: a dialog that has the focus loses it, and the window that
// lent it gets it back when the X focus it stood on is still there. A dialog
// that lent the focus on to another one (opened from it) has it no longer:
// that one holds it for this one's lender from now on.
void GiveBack(GtkWidget* dialog, bool holderKeepsXFocus) {
    Loan* loan = LoanOf(dialog);
    if (loan == nullptr || !loan->Held()) return;
    GtkWidget* lender = loan->lender;
    if (lender != nullptr) g_object_ref(lender);
    loan->Forget();
    if (gtk_window_has_toplevel_focus(GTK_WINDOW(dialog))) {
        SendFocusChange(dialog, false);
        if (holderKeepsXFocus && lender != nullptr) SendFocusChange(lender, true);
    } else if (lender != nullptr) {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (Loan* other = LoanOf(GTK_WIDGET(w->data)); other && other->Held() && other->lender == dialog)
                other->Lend(lender);
        g_list_free(windows);
    }
    if (lender != nullptr) g_object_unref(lender);
}

// The X focus left the window the loan stands on (a focus change of our own
// is none).
gboolean HolderLostFocus(GtkWidget*, GdkEventFocus* event, gpointer dialog) {
    if (!event->send_event) GiveBack(GTK_WIDGET(dialog), false);
    return FALSE;
}

// A key that comes from another top-level window of the program, while the
// dialog has no focus: the dialog takes it, standing on that window's X focus.
gboolean KeyFromElsewhere(GtkWidget* dialog, GdkEvent* event, gpointer) {
    if (event == nullptr || event->type != GDK_KEY_PRESS || event->key.window == nullptr) return FALSE;
    if (gtk_window_has_toplevel_focus(GTK_WINDOW(dialog))) return FALSE;
    GdkWindow* from = gdk_window_get_toplevel(event->key.window);
    if (from == gtk_widget_get_window(dialog)) return FALSE;
    gpointer holder = nullptr;
    gdk_window_get_user_data(from, &holder);
    if (!GTK_IS_WINDOW(holder)) return FALSE;
    GtkWidget* focused = FocusedWindowBeside(dialog);
    StandOn(dialog, GTK_WIDGET(holder), focused);
    if (focused != nullptr) SendFocusChange(focused, false);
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

void Shown(GtkWidget* dialog, gpointer) {
    if (gtk_window_get_modal(GTK_WINDOW(dialog))) ModalStack().push_back(dialog);
}

void Hidden(GtkWidget* dialog, gpointer) {
    LeaveModalStack(dialog);
    GiveBack(dialog, true);
}

void Destroyed(GtkWidget* dialog, gpointer) { LeaveModalStack(dialog); }

}  // namespace

void TakeFocusWithKeysFromElsewhere(wxWindow* dialog) {
    GtkWidget* window = static_cast<GtkWidget*>(dialog->GetHandle());
    g_object_set_data_full(G_OBJECT(window), kLoanKey, new Loan,
                           [](gpointer loan) { delete static_cast<Loan*>(loan); });
    g_signal_connect(window, "event", G_CALLBACK(KeyFromElsewhere), nullptr);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(OwnFocus), nullptr);
    g_signal_connect(window, "show", G_CALLBACK(Shown), nullptr);
    g_signal_connect(window, "hide", G_CALLBACK(Hidden), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(Destroyed), nullptr);
}
