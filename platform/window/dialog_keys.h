// Private to platform/: the keys a dialog takes before its controls, and the
// fields that keep them while an input method composes. Return and Enter
// without Shift, Ctrl or Alt go to the dialog first, as a dialog manager takes
// them before any control (CDialog::TakeEnterKey), and Escape cancels it
// (CDialog::PressEscape). A field where an input method composes (a compose
// key, Ctrl+Shift+U and hex digits, CJK input) keeps both keys, which end the
// composition in the field and are no keys of the dialog's: Enter puts what
// was composed into the field, Escape drops it. The field keeps what was
// typed before, and the dialog stays open. (A multi-line field keeps Enter
// anyway, for a new line.)
#pragma once

#include <wx/wx.h>

class BridgeDialog;
class CDialog;

// A template's text field that tells whether an input method composes in it.
wxTextCtrl* NewDialogEdit(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size,
                          long style);
// True while an input method composes in w (a field of NewDialogEdit's).
bool InputMethodComposes(const wxWindow* w);
// Makes a one-line field (of NewDialogEdit's) an upper-case edit: its text
// now, and every text that goes into it later (typed, pasted, dropped or set
// by the program), in capitals. Inserted text goes where it was put and the
// caret moves on past it, as in any text field.
void MakeUpperCaseEdit(wxTextCtrl* field);

// A dialog that is a picture it draws itself, with no control to take the
// keys: its own window takes them, as the toolkit's focus in its top-level
// window, so that they reach its key handlers and Escape its key hook (the
// top-level window would otherwise pass them to no widget at all).
void TakeKeysInThePicture(wxWindow* window);

// Escape, Return and Enter of the dialog's window: Return and Enter to
// CDialog::TakeEnterKey at the window's first look at them, before its
// focused control, and Escape to the input method that composes in the
// focused field; else Escape to CDialog::PressEscape as the window hooks it.
// A key typed into another window of the program and passed on to the dialog
// finds the dialog focused first (platform/window/dialog_focus.h).
void BindDialogKeys(BridgeDialog* window, CDialog* dialog);
