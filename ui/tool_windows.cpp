/*
 * Holds the splash picture, the value tip and the placement helpers shared by the floating tool
 * windows, plus the hooks through which song data code reaches those windows. The splash dialog
 * loads the global bitmap in its constructor, sizes its client area to it and paints it from a
 * memory device context. The value tip measures every text it could show once, when its window is
 * created, so ShowValueTipAt only moves and shows it. InstallUiHooks hands SetUiHooks a
 * function-local static object, so the registered pointer stays valid until the program ends.
 */
#include "ui/tool_windows.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "data/ui_hooks.h"
#include "host/synth_app.h"
#include "platform/window/services.h"
#include "res/resource_ids.h"
#include "shared/app_settings.h"
#include "ui/knob_drag.h"
#include "ui/view_globals.h"

CBitmap g_splashBitmap;

void PlaceAt(CWnd& wnd, const WindowPosition& pos) {
    CRect r;
    wnd.GetWindowRect(&r);
    int x = pos.x, y = pos.y;
    // A saved corner is dropped only when the whole window would be off screen: x = -500 with a
    // 300-wide window gives -500 + 300 = -200 <= 0, so the corner becomes (0, 0), while x = -100
    // gives 200 and stays.
    if (x > GetScreenWidth() || y > GetScreenHeight() || x + r.Width() <= 0 || y + r.Height() <= 0) x = y = 0;
    // SWP_NOSIZE makes the zero width and height ignored, so the window keeps its size.
    wnd.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void SavePlace(CWnd& wnd, WindowPosition& pos) {
    CRect r;
    wnd.GetWindowRect(&r);
    pos.x = r.left;
    pos.y = r.top;
}

void GiveActivationToMainWindow() {
    // The application's main window (g_hMainWnd once the start has set it).
    if (CWnd* main = AfxGetMainWnd()) main->SetActiveWindow();
}

namespace {

class ToolWindowHooks : public UiHooks {
public:
    // Each destroy hook checks both the object pointer and IsWindow, so a call while the window is
    // absent does nothing.
    void DestroyAutomationPanel() override {
        if (g_pAutomationDlg && g_pAutomationDlg->IsWindow()) g_pAutomationDlg->DestroyWindow();
    }
    void DestroySplashWindow() override {
        if (g_pSplashWnd && g_pSplashWnd->IsWindow()) g_pSplashWnd->DestroyWindow();
    }
    void DestroyScopeWindow() override {
        // The scope window is destroyed only while g_scopeOn is set.
        if (g_scopeOn && g_pScopeDlg && g_pScopeDlg->IsWindow()) g_pScopeDlg->DestroyWindow();
    }
    void OpenAutomationPanel() override {
        // The window is created only when the dialog object exists without a window, so repeated
        // calls never make a second one.
        if (g_pAutomationDlg && !g_pAutomationDlg->IsWindow()) g_pAutomationDlg->Create(IDD_AUTOMATION, nullptr);
    }
    void BeginWaitCursor() override { ::BeginWaitCursor(); }
    void EndWaitCursor() override { ::EndWaitCursor(); }
};

}  // namespace

CSplashDlg::CSplashDlg(CWnd* parent) : CDialog(IDD_SPLASH, parent) {
    m_ownerDraws = true;
    g_splashBitmap.LoadBitmap(IDB_SPLASH);
}

bool CSplashDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The picture fills the client area; the border is the toolkit's.
    SetClientSize(g_splashBitmap.Width(), g_splashBitmap.Height());
    CenterWindow();
    return true;
}

void CSplashDlg::OnPaint() {
    CPaintDC dc(this);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    // The previous bitmap goes back into the memory context before it is destroyed.
    CBitmap* old = mem.SelectObject(&g_splashBitmap);
    dc.BitBlt(0, 0, 400, 256, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}

CValueTipDlg::CValueTipDlg(CWnd* parent) : CDialog(IDD_VALUE_TIP, parent) {}

std::vector<std::string> ValueTipTexts() {
    // A set drops repeats and sorts the texts, so a percentage that two tip modes can both produce
    // is measured once.
    std::set<std::string> texts;
    for (const auto& [kind, mode] : kValueTipKinds)
        for (int32_t v = g_dragMin[kind]; v <= g_dragMax[kind]; ++v) texts.insert(PercentText(mode, v));
    for (int style = 0; style < int(std::size(kKnobStyleStrip)); ++style)
        for (uint32_t v = 0; v <= uint32_t(kMaxKnobValue); ++v) texts.insert(AutomationValueText(style, v));
    return {texts.begin(), texts.end()};
}

bool CValueTipDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CWnd* text = GetDlgItem(IDC_VALUE_TIP_TEXT);
    // Without the text control the tip keeps the size its dialog resource gives it.
    if (!text) return true;
    // Two pixels of air left and right of the widest text, one above and below.
    CSize widest;
    for (const std::string& t : ValueTipTexts()) {
        const CSize e = text->GetTextExtent(t);
        widest.cx = std::max(widest.cx, e.cx);
        widest.cy = std::max(widest.cy, e.cy);
    }
    // A widest extent of 60 x 13 gives a 64 x 15 client area.
    const int w = widest.cx + 4, h = widest.cy + 2;
    SetClientSize(w, h);
    text->MoveWindow(0, 0, w, h, true);
    return true;
}

void ShowValueTipAt(const CWnd& over, CPoint box) {
    if (!g_pValueTip || !g_pValueTip->IsWindow()) return;
    CRect r, tip;
    over.GetWindowRect(&r);
    // The tip keeps the size it gave itself from its texts.
    g_pValueTip->GetWindowRect(&tip);
    // The box offset is added to the window's screen corner, turning it into screen coordinates.
    const CPoint at = ValueTipCorner(CPoint(r.left + box.x, r.top + box.y), tip.Height());
    g_pValueTip->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // SW_SHOWNA shows the tip without taking activation from the window under the pointer.
    g_pValueTip->ShowWindow(SW_SHOWNA);
}

void InstallUiHooks() {
    static ToolWindowHooks hooks;
    SetUiHooks(&hooks);
}
