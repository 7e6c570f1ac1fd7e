// The keys a dialog takes before its controls: the top-level window's first
// look at Return and Enter, its key hook for Escape, and the text field that
// knows when an input method composes in it.
#include "platform/dialog_keys.h"

#include <cstdint>

#include "platform/dialog.h"
#include "platform/wx_bridge.h"

#ifdef __WXGTK3__
namespace {

// The leading fields of the toolkit's key event record (GDK 3's GdkEventKey,
// part of its stable binary interface), the event kind and the keys.
struct ToolkitKeyEvent {
    int type;
    void* window;
    signed char sendEvent;
    uint32_t time;
    unsigned state;
    unsigned keyval;
};
constexpr int kToolkitKeyPress = 8;
constexpr unsigned kShiftControlAlt = 0x1 | 0x4 | 0x8;
constexpr unsigned kKeyReturn = 0xff0d, kKeyPadEnter = 0xff8d, kKeyIsoEnter = 0xfe34;

}  // namespace

// Return and Enter without Shift, Ctrl or Alt go to the dialog first, as a
// dialog manager takes them before any control. (Passed on, a list box takes
// Return as a double click of its row and the dialog never hears of it.)
extern "C" int DialogEventFirst(void*, const void* event, BridgeDialog* dlg) {
    const auto* key = static_cast<const ToolkitKeyEvent*>(event);
    if (key == nullptr || key->type != kToolkitKeyPress || (key->state & kShiftControlAlt) != 0) return 0;
    if (key->keyval != kKeyReturn && key->keyval != kKeyPadEnter && key->keyval != kKeyIsoEnter) return 0;
    auto* d = dynamic_cast<CDialog*>(dlg->owner);
    return d != nullptr && d->TakeEnterKey() ? 1 : 0;
}
#endif

namespace {

// A text field that knows whether an input method is composing in it.
class BridgeEdit : public wxTextCtrl {
public:
    BridgeEdit(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size, long style)
        : wxTextCtrl(parent, id, text, pos, size, style) {
#ifdef __WXGTK3__
        // A single-line field is the toolkit's entry, which tells each change
        // of the text being composed (empty once it is committed or dropped).
        if (!IsMultiLine()) GTKConnectWidget("preedit-changed", reinterpret_cast<wxGTKCallback>(PreeditChanged));
#endif
    }
    bool Composing() const { return composing_; }

private:
#ifdef __WXGTK3__
    static void PreeditChanged(void*, const char* preedit, wxWindow* self) {
        static_cast<BridgeEdit*>(self)->composing_ = preedit != nullptr && *preedit != '\0';
    }
#endif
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
