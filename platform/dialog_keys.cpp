// The keys a dialog takes before its controls: the top-level window's first
// look at Return and Enter, its key hook for Escape, and the text field that
// knows when an input method composes in it.
#include "platform/dialog_keys.h"

#include <gtk/gtk.h>

#include "platform/dialog.h"
#include "platform/wx_bridge.h"

namespace {

// Every event of the dialog's top-level window, before the window passes a
// key on to its focused control: Return and Enter without Shift, Ctrl or Alt
// go to the dialog first, as a dialog manager takes them before any control.
// (Passed on, a list box takes Return as a double click of its row and the
// dialog never hears of it.)
gboolean DialogEventFirst(GtkWidget*, GdkEvent* event, gpointer window) {
    if (event == nullptr || event->type != GDK_KEY_PRESS) return FALSE;
    const GdkEventKey& key = event->key;
    if ((key.state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return FALSE;
    if (key.keyval != GDK_KEY_Return && key.keyval != GDK_KEY_KP_Enter && key.keyval != GDK_KEY_ISO_Enter) return FALSE;
    auto* d = dynamic_cast<CDialog*>(static_cast<BridgeDialog*>(window)->owner);
    return d != nullptr && d->TakeEnterKey();
}

// A text field that knows whether an input method is composing in it.
class BridgeEdit : public wxTextCtrl {
public:
    BridgeEdit(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size, long style)
        : wxTextCtrl(parent, id, text, pos, size, style) {
        // A single-line field is the toolkit's entry, which tells each change
        // of the text being composed (empty once it is committed or dropped).
        if (!IsMultiLine()) g_signal_connect(GetHandle(), "preedit-changed", G_CALLBACK(PreeditChanged), this);
    }
    bool Composing() const { return composing_; }

private:
    static void PreeditChanged(GtkEntry*, const char* preedit, gpointer self) {
        static_cast<BridgeEdit*>(self)->composing_ = preedit != nullptr && *preedit != '\0';
    }
    bool composing_ = false;
};

}  // namespace

wxTextCtrl* NewDialogEdit(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size,
                          long style) {
    return new BridgeEdit(parent, id, text, pos, size, style);
}

bool InputMethodComposes(const wxWindow* w) {
    const auto* e = dynamic_cast<const BridgeEdit*>(w);
    return e != nullptr && e->Composing();
}

void BindDialogKeys(BridgeDialog* window, CDialog* dialog) {
    g_signal_connect(window->GetHandle(), "event", G_CALLBACK(DialogEventFirst), window);
    window->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE) {
            dialog->PressEscape();
            return;
        }
        // Return and Enter come here only when the top-level window's first
        // look at them (DialogEventFirst) left them to the focused control.
        if ((e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) && !e.HasAnyModifiers() &&
            dialog->TakeEnterKey())
            return;
        e.Skip();
    });
}
