// Private to platform/: the keyboard focus of a dialog whose keys come through
// another window. A dialog running modally holds the toolkit's grab, so that
// the keys typed into any other window of the program go to it. Where the X
// focus stays on that other window (no window manager gave the dialog the
// focus), the dialog takes the focus with the first key that comes through,
// as the toolkit gives it to an active window: its focused control then has
// the focus, its own key bindings act as with the dialog focused (a list
// moves its cursor only while it has the focus), and the dialog's own look at
// a key finds the control it goes to. The window that held the focus loses it
// meanwhile, as a window does when another becomes active. A dialog opened
// from one running modally takes the focus from that one and gives it back
// there, so that only the top dialog of their stack has it. The dialog gives
// the focus back when the window with the X focus loses it, and when it hides;
// a focus of its own (the X focus moving to it) ends the loan.
#pragma once

#include <wx/window.h>

// Lets the dialog's top-level window take the focus as above. Connected
// before the window's other looks at its keys, so that they see the focus.
void TakeFocusWithKeysFromElsewhere(wxWindow* dialog);
