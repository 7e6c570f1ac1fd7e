// Private to platform/: the toolkit side of the window layer. Every toolkit
// window that stands for one of the layer's windows carries a back-pointer to
// it and forwards its events to the window's handlers.
#pragma once

#include <wx/wx.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/window/wnd.h"

class WndTimer;

// The toolkit half of a CWnd.
struct CWnd::Impl {
    wxWindow* window = nullptr;
    bool ownerDraws = false;  // the window presents its drawing surface
    bool topMost = false;
    // The surface keeps everything drawn into it, so a repaint the toolkit
    // asks for runs the paint handler only where it is due: before the first
    // paint (and after the surface was made anew), and over what the program
    // invalidated since. Any other repaint (after a drawing outside a paint,
    // or of an uncovered window) presents the surface as it stands: a drawing
    // through a client context is on the screen at once, and no paint covers it.
    bool painted = false;
    wxRegion invalid;
    // What the paint handler drew during the paint under way.
    wxRegion drawnInPaint;
    std::map<UINT, std::unique_ptr<WndTimer>> timers;
    ~Impl();
};

// Base of the toolkit windows that stand for a CWnd.
struct Bridge {
    CWnd* owner = nullptr;
    virtual ~Bridge() = default;
};

// A toolkit window's CWnd (null for windows without one).
CWnd* WndFromToolkit(wxWindow* w);
Bridge* BridgeOf(wxWindow* w);

// Every paint of a window (and of the frame around a child that paints)
// makes the toolkit ask it for its font and colours; left unset, each answer
// is looked up again in the theme. This sets them once to those same values.
void KeepDrawingAttributes(wxWindow* w);

// Forwards paint, keys, mouse and focus of w to owner's handlers.
void BindCommonEvents(wxWindow* w, CWnd* owner, bool ownerDraws);

// Virtual-key code of a toolkit key event (0 when none fits).
UINT VirtualKeyFromEvent(const wxKeyEvent& e);

// Presents the part `region` of a CWnd's drawing surface on a toolkit device
// context.
void PresentSurface(wxDC& dc, CBitmap* surface, const wxRegion& region);

// Toolkit top-level window of a CWnd (or null).
wxWindow* ToolkitOf(const CWnd* w);

// The window that a modal window opened now belongs to (a message box, a file
// chooser, a dialog without a parent): the innermost dialog running modally
// that shows, else the main window if it shows; null when neither does.
wxWindow* ModalOwner();

// The main window is gone: the message loop ends, and the application's Run
// goes on to its ExitInstance. Gone while a loop nested in the message loop
// runs, the program ends at once, after the same exit work.
void EndMessageLoop();

// Called by the toolkit's application object while it handles an exception
// that reached a loop: tells it on stderr and ends the program
// (CWinApp::EndWithoutQuestions with kExitAfterError), or at once where that
// cannot be.
void EndAfterErrorInMessageLoop();

// Runs `work` where the toolkit calls the program from its loop without
// catching what it throws (a timer, a posted message, a call after): an
// exception out of it ends the program as one that reached the message loop
// does, rather than pass through the toolkit's own code.
template <typename Work>
void RunCatchingErrors(Work&& work) {
    try {
        work();
    } catch (...) {
        EndAfterErrorInMessageLoop();
    }
}

class BridgeFrame : public wxFrame, public Bridge {
public:
    BridgeFrame(CWnd* owner, const wxString& title, long style);
    ~BridgeFrame() override;
};

class BridgeCanvas : public wxWindow, public Bridge {
public:
    BridgeCanvas(CWnd* owner, wxWindow* parent, const wxSize& size);
    ~BridgeCanvas() override;
};

class BridgeDialog : public wxDialog, public Bridge {
public:
    BridgeDialog(CWnd* owner, wxWindow* parent, const wxString& title, long style);
    ~BridgeDialog() override;
    // Told when the program changes a control's text (its layout may grow).
    std::function<void(wxWindow*)> textChanged;
};

class WndTimer : public wxTimer {
public:
    WndTimer(CWnd* owner, UINT id) : owner_(owner), id_(id) {}
    void Notify() override;

private:
    CWnd* owner_;
    UINT id_;
};
