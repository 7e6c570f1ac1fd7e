// The keys a dialog takes before its controls: the top-level window's first
// look at Return and Enter (and at Escape while a field composes), its key
// hook for Escape, the text field that knows when an input method composes
// in it, and a picture dialog's own window as the one that takes the keys.
#include "platform/window/dialog_keys.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/dialog_focus.h"
#include "platform/window/wx_bridge.h"

namespace {

// A text field that knows whether an input method is composing in it.
class BridgeEdit : public wxTextCtrl {
public:
    BridgeEdit(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size, long style)
        : wxTextCtrl(parent, id, text, pos, size, style) {
        // The toolkit's entry (one line) or text view (several) tells each
        // change of the text being composed (empty once it is committed or
        // dropped).
        g_signal_connect(GetConnectWidget(), "preedit-changed", G_CALLBACK(PreeditChanged), this);
    }
    bool Composing() const { return composing_; }
    // A key for the input method alone; false when it does not take it.
    bool GiveToInputMethod(GdkEventKey* key) {
        GtkWidget* text = GetConnectWidget();
        return IsMultiLine() ? gtk_text_view_im_context_filter_keypress(GTK_TEXT_VIEW(text), key)
                             : gtk_entry_im_context_filter_keypress(GTK_ENTRY(text), key);
    }

private:
    static void PreeditChanged(GtkWidget*, const char* preedit, gpointer self) {
        static_cast<BridgeEdit*>(self)->composing_ = preedit != nullptr && *preedit != '\0';
    }
    bool composing_ = false;
};

// Every event of the dialog's top-level window, before the window passes a
// key on to its focused control: Return and Enter without Shift, Ctrl or Alt
// go to the dialog first, as a dialog manager takes them before any control.
// (Passed on, a list box takes Return as a double click of its row and the
// dialog never hears of it.) Escape while an input method composes in the
// focused field goes to that input method alone, which drops the
// composition: the window's key hook would take it as the dialog's.
gboolean DialogEventFirst(GtkWidget*, GdkEvent* event, gpointer window) {
    if (event == nullptr || event->type != GDK_KEY_PRESS) return FALSE;
    const GdkEventKey& key = event->key;
    if (key.keyval == GDK_KEY_Escape) {
        auto* field = dynamic_cast<BridgeEdit*>(wxWindow::FindFocus());
        return field != nullptr && field->Composing() && field->GiveToInputMethod(&event->key);
    }
    if ((key.state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return FALSE;
    if (key.keyval != GDK_KEY_Return && key.keyval != GDK_KEY_KP_Enter && key.keyval != GDK_KEY_ISO_Enter) return FALSE;
    auto* d = dynamic_cast<CDialog*>(static_cast<BridgeDialog*>(window)->owner);
    return d != nullptr && d->TakeEnterKey();
}

// An insertion into an upper-case edit, seen before the entry takes it: the
// text goes in as capitals instead, at the same place, and the place the
// entry was given moves on past it (where the entry puts its caret after
// typing or pasting). The entry's own insertion of the original text is
// stopped. A capital may be longer than its letter (the sharp s is "SS"), so
// that the capitals of a text that fits the field's length limit may not: as
// many of them go in as fit. (A text itself too long for the limit never
// comes here: the toolkit's own check of the limit drops it first.) A text
// already in capitals goes in as it is.
void InsertInCapitals(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer) {
    const size_t bytes = length < 0 ? std::strlen(text) : size_t(length);
    gchar* upper = g_utf8_strup(text, gssize(bytes));
    std::string fits = upper;
    g_free(upper);
    GtkEntry* entry = GTK_ENTRY(editable);
    if (const gint limit = gtk_entry_get_max_length(entry); limit > 0) {
        const glong room = std::max(0, limit - gint(gtk_entry_get_text_length(entry)));
        if (g_utf8_strlen(fits.c_str(), -1) > room) {
            fits.resize(size_t(g_utf8_offset_to_pointer(fits.c_str(), room) - fits.c_str()));
            gtk_widget_error_bell(GTK_WIDGET(editable));
        }
    }
    if (fits.size() == bytes && std::memcmp(fits.data(), text, bytes) == 0) return;
    if (!fits.empty()) {
        g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(InsertInCapitals), nullptr);
        gtk_editable_insert_text(editable, fits.c_str(), -1, position);
        g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(InsertInCapitals), nullptr);
    }
    g_signal_stop_emission_by_name(editable, "insert-text");
}

}  // namespace

// The toolkit's own upper-case mode (wxTextEntry::ForceUpper) is not used,
// and must not be: it inserts the capitals itself and then puts the caret
// back where it stood before the insertion, so that typed text comes out
// reversed ("my lead" reads "DAEL YM").
void MakeUpperCaseEdit(wxTextCtrl* field) {
    if (field->IsMultiLine()) return;  // one-line fields only (no template has a multi-line one)
    g_signal_connect(field->GetConnectWidget(), "insert-text", G_CALLBACK(InsertInCapitals), nullptr);
    const wxString text = field->GetValue(), upper = text.Upper();
    if (upper != text) field->ChangeValue(upper);
}

wxTextCtrl* NewDialogEdit(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size,
                          long style) {
    return new BridgeEdit(parent, id, text, pos, size, style);
}

bool InputMethodComposes(const wxWindow* w) {
    const auto* e = dynamic_cast<const BridgeEdit*>(w);
    return e != nullptr && e->Composing();
}

void TakeKeysInThePicture(wxWindow* window) {
    window->SetCanFocus(true);
    gtk_window_set_focus(GTK_WINDOW(window->GetHandle()), window->GetConnectWidget());
}

void BindDialogKeys(BridgeDialog* window, CDialog* dialog) {
    // A key typed into another window and passed on to the dialog finds
    // the dialog focused, before the looks below.
    TakeFocusWithKeysFromElsewhere(window);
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
