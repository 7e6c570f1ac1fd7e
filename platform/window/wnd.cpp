// The layer's windows: the registry from toolkit windows to theirs, their
// timers, creation and destruction, size, place, text, focus and capture;
// the dispatch that runs a handler and tells whether it reached default
// processing; and the device contexts that draw into a window's surface.
#include "platform/window/wnd.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/window/framework.h"
#include "platform/window/wx_bridge.h"

// ---------------------------------------------------------------- registry

namespace {

// Maps each toolkit window to the CWnd that owns it. AttachImpl adds an entry only when there is a
// window; the destructor, ToolkitWindowGone and DestroyWindow erase it. As a function-local
// static, the map is built on first use, whatever the order of static initialisation.
std::unordered_map<wxWindow*, CWnd*>& Registry() {
    static std::unordered_map<wxWindow*, CWnd*> map;
    return map;
}

}  // namespace

// These two are only compared by address in SetWindowPos to choose staying on top or not; they
// never get a toolkit window.
CWnd wndTopMost;
CWnd wndNoTopMost;

// Returns null for any window that has no entry, null included. So GetFocus and GetCapture give
// null when nothing holds focus or capture, or when the holder is a toolkit window with no CWnd.
CWnd* WndFromToolkit(wxWindow* w) {
    auto it = Registry().find(w);
    return it == Registry().end() ? nullptr : it->second;
}

Bridge* BridgeOf(wxWindow* w) { return dynamic_cast<Bridge*>(w); }

// Null for a null CWnd, for one with no Impl, or for one whose window was destroyed, because every
// teardown path sets window to null. Most methods below return early on that.
wxWindow* ToolkitOf(const CWnd* w) { return w && w->GetImpl() ? w->GetImpl()->window : nullptr; }

// A timer may be killed from inside its own notification: the object is
// stopped at once and deleted later, outside the toolkit's timer callback.
static void RetireTimer(std::unique_ptr<WndTimer> t) {
    // The timer is stopped first so it fires no more. When the GUI is not up, the unique_ptr still
    // owns it and deletes it on return. Otherwise deletion is posted for later.
    if (!t) return;
    t->Stop();
    if (GuiIsUp()) {
        WndTimer* raw = t.release();
        wxTheApp->CallAfter([raw] { delete raw; });
    }
}

static void RetireTimers(std::map<UINT, std::unique_ptr<WndTimer>>& timers) {
    // Each timer is moved out before it is retired; clear() then drops the entries that are left
    // empty.
    for (auto& [id, t] : timers) RetireTimer(std::move(t));
    timers.clear();
}

// Catches timers still held by an Impl that is dropped, e.g. the old Impl replaced in AttachImpl.
// The teardown paths have already emptied the map.
CWnd::Impl::~Impl() { RetireTimers(timers); }

void WndTimer::Notify() {
    CWnd* owner = owner_;
    UINT id = id_;
    // The handler lambda captures copies of owner and id, so running it reads no member of this
    // timer, which OnTimer may kill.
    RunCatchingErrors([&] { owner->Dispatch(WM_TIMER, id, 0, [owner, id] { owner->OnTimer(id); }); });
}

// ---------------------------------------------------------------- CWnd

CWnd::CWnd() : impl_(std::make_unique<Impl>()) {}

// alive_ is cleared first, so a Dispatch still on the stack and any release held by a LifeToken
// see the window gone. The bridge's owner is cleared so that later toolkit events find no owner.
// Unlike DestroyWindow, this sends no WM_DESTROY and calls no PostNcDestroy.
CWnd::~CWnd() {
    *alive_ = false;
    if (impl_ && impl_->window) {
        wxWindow* w = impl_->window;
        if (Bridge* b = BridgeOf(w)) b->owner = nullptr;
        Registry().erase(w);
        RetireTimers(impl_->timers);
        impl_->window = nullptr;
        // A top-level window is hidden before Destroy so it leaves the screen at once, even if the
        // toolkit deletes it later.
        if (w->IsTopLevel()) {
            w->Hide();
            w->Destroy();
        } else {
            w->Destroy();
        }
    }
}

void* CWnd::GetSafeHwnd() const { return impl_ ? impl_->window : nullptr; }

// Assigning impl_ destroys any previous Impl, which retires its timers. An owner-drawn window gets
// a surface of its client size, at least 1x1, since the client size may still be 0. For example,
// 0x30 gives a 1x30 surface.
void CWnd::AttachImpl(std::unique_ptr<Impl> impl, CWnd* parent) {
    impl_ = std::move(impl);
    parent_ = parent;
    if (impl_->window) {
        Registry()[impl_->window] = this;
        if (impl_->ownerDraws) {
            wxSize cs = impl_->window->GetClientSize();
            surface_.CreateBitmap(std::max(cs.x, 1), std::max(cs.y, 1));
        }
    }
}

// For a window the toolkit is already destroying, so it does not call Destroy itself. The early
// return makes a second call do nothing. PostNcDestroy comes last because it may delete this.
void CWnd::ToolkitWindowGone() {
    if (!impl_ || !impl_->window) return;
    // Gone with its owner while it held the mouse.
    if (wxWindow::GetCapture() == impl_->window) impl_->window->ReleaseMouse();
    Registry().erase(impl_->window);
    Dispatch(WM_DESTROY, 0, 0, [this] { OnDestroy(); });
    RetireTimers(impl_->timers);
    impl_->window = nullptr;
    surface_.DeleteObject();
    PostNcDestroy();
}

bool CWnd::DestroyWindow() {
    // Returns false when there is no window. The owner and registry entry are dropped before
    // WM_DESTROY, so OnDestroy still sees impl_->window, but toolkit events no longer reach this
    // window and WndFromToolkit no longer finds it.
    if (!impl_ || !impl_->window) return false;
    wxWindow* w = impl_->window;
    if (Bridge* b = BridgeOf(w)) b->owner = nullptr;
    Registry().erase(w);
    Dispatch(WM_DESTROY, 0, 0, [this] { OnDestroy(); });
    RetireTimers(impl_->timers);
    impl_->window = nullptr;
    surface_.DeleteObject();
    // Uses the local w, because impl_->window is already null at this point.
    if (wxWindow::GetCapture() == w) w->ReleaseMouse();
    if (w->IsTopLevel()) {
        w->Hide();
        w->Destroy();
    } else {
        w->Destroy();
    }
    PostNcDestroy();  // may delete this
    return true;
}

// Returns whether the window was shown before the call. SW_SHOWNOACTIVATE and SW_SHOWNA only ever
// show, and never hide. For example, SW_SHOWNA on a visible window does nothing and returns true.
// Every other command shows unless it is SW_HIDE.
bool CWnd::ShowWindow(int cmd) {
    wxWindow* w = ToolkitOf(this);
    if (!w) return false;
    bool was = w->IsShown();
    if (cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWNA) {
        if (!was) {
            if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(w)) tlw->ShowWithoutActivating();
            else w->Show();
        }
        return was;
    }
    w->Show(cmd != SW_HIDE);
    if (cmd == SW_SHOWMAXIMIZED)
        if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(w)) tlw->Maximize();
    return was;
}

void CWnd::UpdateWindow() {
    if (wxWindow* w = ToolkitOf(this)) w->Update();
}

void CWnd::Invalidate(bool erase) { InvalidateRect(nullptr, erase); }

// A null rect clears painted, so the next paint runs OnPaint even with nothing in invalid. A given
// rect is clipped to the client area: (-10,-10)-(20,20) on a 100x50 client becomes 0,0,20x20. For
// an owner-drawn window it joins invalid, which the paint handler intersects with the update
// region. erase is ignored.
void CWnd::InvalidateRect(const CRect* r, bool /*erase*/) {
    wxWindow* w = ToolkitOf(this);
    if (!w) return;
    if (!r) {
        impl_->painted = false;
        w->Refresh(false);
        return;
    }
    const wxRect rect = wxRect(r->left, r->top, r->Width(), r->Height()).Intersect(wxRect(w->GetClientSize()));
    if (rect.IsEmpty()) return;
    if (impl_->ownerDraws) impl_->invalid.Union(rect);
    w->RefreshRect(rect, false);
}

// Only RDW_INVALIDATE and RDW_UPDATENOW have an effect. With r null the whole window is
// invalidated; RDW_UPDATENOW makes pending paints run now.
bool CWnd::RedrawWindow(const CRect* r, UINT flags) {
    wxWindow* w = ToolkitOf(this);
    if (!w) return false;  // a window that does not exist yet: nothing to redraw
    if (flags & RDW_INVALIDATE) InvalidateRect(r);
    if (flags & RDW_UPDATENOW) w->Update();
    return true;
}

namespace {

// A new outer size. A top-level window's client area carries a size request
// in the toolkit (set with its client size before it first shows) that would
// hold it at its old size: the request follows the new size.
void SizeWindow(wxWindow* win, int x, int y, int w, int h, int flags = wxSIZE_AUTO) {
    win->SetSize(x, y, w, h, flags);
    if (win->IsTopLevel()) win->SetClientSize(win->GetClientSize());
}

}  // namespace

bool CWnd::MoveWindow(int x, int y, int w, int h, bool repaint) {
    wxWindow* win = ToolkitOf(this);
    if (!win) return false;
    // A top-level window whose minimum size is set and equals its maximum counts as fixed, so the
    // requested size is ignored.
    if (win->IsTopLevel() && win->GetMinSize() != wxDefaultSize && win->GetMinSize() == win->GetMaxSize())
        win->Move(x, y);  // a window of fixed size keeps its size
    else
        SizeWindow(win, x, y, w, h);
    if (repaint) Invalidate();
    return true;
}

bool CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    wxWindow* win = ToolkitOf(this);
    if (!win) return false;
    // topMost is recorded for any window, but only a top-level window gets the style, and only
    // when the style changes. Any other insertAfter leaves the stacking order alone.
    if (insertAfter == &wndTopMost || insertAfter == &wndNoTopMost) {
        const bool top = insertAfter == &wndTopMost;
        impl_->topMost = top;
        if (win->IsTopLevel()) {
            long style = win->GetWindowStyleFlag();
            style = top ? (style | wxSTAY_ON_TOP) : (style & ~long(wxSTAY_ON_TOP));
            if (style != win->GetWindowStyleFlag()) win->SetWindowStyleFlag(style);
            if (top) win->Raise();
        }
    }
    if (!(flags & SWP_NOMOVE)) win->Move(x, y);
    // Default coordinates with wxSIZE_USE_EXISTING keep the position, so only the size changes.
    if (!(flags & SWP_NOSIZE)) SizeWindow(win, wxDefaultCoord, wxDefaultCoord, cx, cy, wxSIZE_USE_EXISTING);
    return true;
}

void CWnd::GetWindowRect(CRect* r) const {
    wxWindow* w = ToolkitOf(this);
    if (!w) {
        *r = {};
        return;
    }
    // A top-level window's rectangle is already in screen coordinates; a child's must be asked for
    // in screen coordinates.
    wxRect rc = w->IsTopLevel() ? w->GetRect() : w->GetScreenRect();
    *r = CRect(rc.x, rc.y, rc.x + rc.width, rc.y + rc.height);
}

void CWnd::SetClientSize(int w, int h) {
    wxWindow* win = ToolkitOf(this);
    if (!win) return;
    win->SetClientSize(w, h);
    SyncSurfaceSize();
}

// Also run from the size event. A zero or negative client size keeps the last surface. A new
// surface is empty, so painted is cleared and the next paint runs OnPaint in full.
void CWnd::SyncSurfaceSize() {
    wxWindow* win = ToolkitOf(this);
    if (!win || !impl_->ownerDraws) return;
    wxSize cs = win->GetClientSize();
    if (cs.x <= 0 || cs.y <= 0) return;
    if (surface_.Width() != cs.x || surface_.Height() != cs.y) {
        surface_.CreateBitmap(cs.x, cs.y);
        impl_->painted = false;  // a new, empty picture
    }
}

void CWnd::CenterWindow() {
    wxWindow* win = ToolkitOf(this);
    if (!win) return;
    if (win->GetParent()) win->CentreOnParent();
    else win->Centre(wxBOTH);
}

void CWnd::GetClientRect(CRect* r) const {
    wxWindow* w = ToolkitOf(this);
    if (!w) {
        *r = {};
        return;
    }
    wxSize s = w->GetClientSize();
    *r = CRect(0, 0, s.x, s.y);
}

bool CWnd::IsWindowVisible() const {
    wxWindow* w = ToolkitOf(this);
    return w && w->IsShown();
}

// Reports the flag recorded by SetWindowPos, not the toolkit's state.
bool CWnd::IsTopMost() const { return impl_ && impl_->topMost; }

bool CWnd::IsIconic() const {
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(ToolkitOf(this));
    return tlw && tlw->IsIconized();
}

void CWnd::EnableWindow(bool enable) {
    if (wxWindow* w = ToolkitOf(this)) w->Enable(enable);
}

bool CWnd::IsWindowEnabled() const {
    wxWindow* w = ToolkitOf(this);
    return w && w->IsEnabled();
}

void CWnd::SetWindowText(const std::string& text) {
    wxWindow* w = ToolkitOf(this);
    if (!w) return;
    // ChangeValue sets a text control without a text-changed event, and the parent dialog's
    // textChanged callback is not called for it. Other windows set their label and then notify the
    // dialog.
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
        t->ChangeValue(wxString::FromUTF8(text));
        return;
    }
    w->SetLabel(wxString::FromUTF8(text));
    if (auto* dlg = dynamic_cast<BridgeDialog*>(w->GetParent()); dlg && dlg->textChanged) dlg->textChanged(w);
}

std::string CWnd::GetWindowText() const {
    wxWindow* w = ToolkitOf(this);
    if (!w) return {};
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return t->GetValue().utf8_string();
    // A top-level window's text is its title. Text goes in and out as UTF-8.
    if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(w)) return tlw->GetTitle().utf8_string();
    return w->GetLabel().utf8_string();
}

CSize CWnd::GetTextExtent(const std::string& text) const {
    wxWindow* w = ToolkitOf(this);
    if (!w) return {};
    const wxSize s = w->GetTextExtent(wxString::FromUTF8(text));
    return {s.x, s.y};
}

// Returns the CWnd that held focus before, or null.
CWnd* CWnd::SetFocus() {
    CWnd* old = GetFocus();
    if (wxWindow* w = ToolkitOf(this)) w->SetFocus();
    return old;
}

CWnd* CWnd::GetFocus() { return WndFromToolkit(wxWindow::FindFocus()); }

void CWnd::SetForegroundWindow() {
    if (wxWindow* w = ToolkitOf(this)) {
        w->Raise();
        if (w->IsShown()) w->SetFocus();
    }
}

void CWnd::BringWindowToTop() {
    if (wxWindow* w = ToolkitOf(this)) w->Raise();
}

CWnd* CWnd::SetCapture() {
    CWnd* old = GetCapture();
    wxWindow* w = ToolkitOf(this);
    // Capturing again while this window already holds the capture would nest a second capture on
    // the toolkit's capture stack, so it is skipped.
    if (w && wxWindow::GetCapture() != w) w->CaptureMouse();
    return old;
}

CWnd* CWnd::GetCapture() { return WndFromToolkit(wxWindow::GetCapture()); }

void ReleaseCapture() {
    if (!GuiIsUp()) return;
    while (wxWindow* w = wxWindow::GetCapture()) w->ReleaseMouse();
}

void CWnd::SetActiveWindow() {
    wxWindow* w = ToolkitOf(this);
    if (!w || !w->IsShown()) return;
    w->Raise();
    // A frame passes the focus on to its view.
    if (auto* frame = dynamic_cast<CFrameWnd*>(this); frame && frame->GetActiveView())
        if (wxWindow* view = ToolkitOf(frame->GetActiveView())) {
            view->SetFocus();
            return;
        }
    w->SetFocus();
}

void CWnd::DragAcceptFiles(bool accept) {
    if (wxWindow* w = ToolkitOf(this)) w->DragAcceptFiles(accept);
}

CWnd* CWnd::GetDlgItem(int /*id*/) const { return nullptr; }

// Id 0, or no window, gives 0 and no timer. A known id reuses its timer and restarts it at the new
// interval. An interval of 0 becomes 1 ms: SetTimer(5, 0) runs every 1 ms and returns 5.
UINT CWnd::SetTimer(UINT id, UINT elapseMs) {
    if (!ToolkitOf(this) || id == 0) return 0;
    auto& t = impl_->timers[id];
    if (!t) t = std::make_unique<WndTimer>(this, id);
    t->Start(int(std::max<UINT>(elapseMs, 1)));
    return id;
}

// Works after the window is gone too; returns false for an unknown id.
bool CWnd::KillTimer(UINT id) {
    if (!impl_) return false;
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) return false;
    RetireTimer(std::move(it->second));
    impl_->timers.erase(it);
    return true;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            Dispatch(WM_CLOSE, 0, 0, [this] { OnClose(); });
            return 0;
        case WM_COMMAND:
            // The command id is the low word of wParam, and it goes to OnCmdMsg without Dispatch.
            // The result is 1 when the command is handled.
            return OnCmdMsg(UINT(wParam & 0xFFFF), nullptr) ? 1 : 0;
        default: {
            LRESULT r = 0;
            Dispatch(message, wParam, lParam, [&] { r = Default(); });
            return r;
        }
    }
}

// messages_ is a stack, so a handler that sends another message gets its own record, and Default
// marks only the innermost one. The result tells whether the handler called Default: a base
// OnKeyDown does, so the key event is skipped on to the toolkit.
bool CWnd::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, const std::function<void()>& handler) {
    // The handler may destroy and delete this window (a close that ends in
    // PostNcDestroy): then nothing of it may be touched afterwards.
    std::shared_ptr<bool> alive = alive_;
    messages_.push_back({msg, wParam, lParam, false});
    handler();
    // When the handler deleted this window, messages_ went with it, so the record is not popped.
    if (!*alive) return false;
    bool defaulted = messages_.back().defaulted;
    messages_.pop_back();
    return defaulted;
}

LRESULT CWnd::Default() {
    // Called outside any Dispatch, this returns 0 and marks nothing.
    if (messages_.empty()) return 0;
    CurrentMessage& m = messages_.back();
    m.defaulted = true;
    return DefWindowProc(m.msg, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM) {
    // WM_CLOSE is the only message with a default action: a base OnClose ends in DestroyWindow.
    if (message == WM_CLOSE) DestroyWindow();
    return 0;
}

void CWnd::PostNcDestroy() {}

// Each base handler calls Default, so a handler that is not overridden reports its message as
// defaulted.
void CWnd::OnPaint() { Default(); }
bool CWnd::OnEraseBkgnd(CDC*) { return Default() != 0; }
void CWnd::OnTimer(UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, bool) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnDropFiles(const std::vector<std::string>&) { Default(); }
bool CWnd::OnHelpInfo() { return Default() != 0; }

// Null when there is no window or no surface; a window that is not owner-drawn never gets one.
CBitmap* CWnd::DrawSurface() { return (impl_ && impl_->window && !surface_.IsNull()) ? &surface_ : nullptr; }

void CWnd::SurfaceChanged(const CRect& r) {
    // What the paint handler draws is presented when the paint ends, by one
    // more paint over all of it.
    if (inPaint_) {
        if (impl_) impl_->drawnInPaint.Union(wxRect(r.left, r.top, r.Width(), r.Height()));
        return;
    }
    ++presented_;
    if (wxWindow* w = ToolkitOf(this)) {
        const wxRect rect(r.left, r.top, r.Width(), r.Height());
        w->RefreshRect(rect, false);
    }
}

// ---------------------------------------------------------------- contexts

CClientDC::CClientDC(CWnd* wnd) {
    // A context attaches only to a window that has a surface; otherwise it stays unattached.
    if (wnd && wnd->DrawSurface()) AttachWindow(wnd);
}
CClientDC::~CClientDC() { FlushTouched(); }

CPaintDC::CPaintDC(CWnd* wnd) {
    if (wnd && wnd->DrawSurface()) AttachWindow(wnd);
}
CPaintDC::~CPaintDC() { FlushTouched(); }
