// Private to platform/: the window a modal window belongs to, disabled while
// it runs, as on the desktop the program's dialogs come from. A disabled
// window takes no input, from the user or from an assistive client (the
// toolkit refuses a client's action on a control of a disabled window), so
// that nothing opens a second modal window from it inside the first one's
// loop; and a window disabled so opens no modal window of its own. Enabled
// again, the owner's controls are as they were (each keeps its own enabled
// state under the window's), its focused control has the focus back, and a
// dialog running modally has its grab back (the toolkit drops the grab of a
// window it disables).
#pragma once

#include <wx/weakref.h>
#include <wx/window.h>

// Disables a top-level window from its construction to its end. Runs nest:
// the window comes back when the last of them ends. A null owner is none.
class ModalOwnerDisabled {
public:
    explicit ModalOwnerDisabled(wxWindow* owner);
    ~ModalOwnerDisabled();
    ModalOwnerDisabled(const ModalOwnerDisabled&) = delete;
    ModalOwnerDisabled& operator=(const ModalOwnerDisabled&) = delete;

private:
    wxWeakRef<wxWindow> owner_;
};

// True while a modal window of the owner's own runs: the owner is disabled,
// and nothing it asks for may open another.
bool DisabledByAModalWindow(wxWindow* owner);
