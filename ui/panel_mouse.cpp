// The view's mouse messages: each runs its panel operation (ui/panel_press.h,
// ui/knob_drag.h) and then the default handling. A double click is handled as
// a second press.
#include "data/synth_doc.h"
#include "platform/window/wnd.h"
#include "res/resource_ids.h"
#include "ui/knob_drag.h"
#include "ui/panel_press.h"
#include "ui/panel_state.h"
#include "ui/sound_name_dlg.h"
#include "ui/select_sample_dlg.h"
#include "ui/synth_view.h"
#include "ui/tool_windows.h"
#include "ui/view_globals.h"

namespace {

// Lets the window-free press routines drive this view: each PanelView call forwards to the view,
// its document or the value-tip window g_pValueTip. It is built on the stack for one message and
// holds the view without owning it.
class ViewPanelTarget final : public PanelView {
public:
    explicit ViewPanelTarget(CSynthView* view) : view_(view) {}
    void UpdatePanel() override { view_->UpdatePanel(); }
    void UpdateTopBar() override { view_->UpdateTopBar(); }
    void ShowPatternGrid() override { view_->ShowPatternGrid(); }
    void ShowSongOrderList() override { view_->ShowSongOrderList(); }
    void SetModifiedFlag(bool modified) override {
        // Without a document the flag change is dropped.
        if (CDocument* doc = view_->GetDocument()) doc->SetModifiedFlag(modified);
    }
    void SetCapture() override { view_->SetCapture(); }
    // Releases the capture through the global call, whichever window holds it.
    void ReleaseCapture() override { ::ReleaseCapture(); }
    void OnFileSongInfo() override { view_->OnFileSongInfo(); }
    void OnSoundsSamples() override { view_->OnSoundsSamples(); }
    void OnSoundsSampleSplits() override { view_->OnSoundsSampleSplits(); }
    void OnSoundsEffects() override { view_->OnSoundsEffects(); }
    void OnOptionsPreferences() override { view_->OnOptionsPreferences(); }
    void OnOptionsMidiMapper() override { view_->OnOptionsMidiMapper(); }
    void OnOptionsAutomation() override { view_->OnOptionsAutomation(); }
    void OnOptionsOscilloscope() override { view_->OnOptionsOscilloscope(); }
    void OnOptionsTransmitTweaks() override { view_->OnOptionsTransmitTweaks(); }
    void EditSoundName() override { ::EditSoundName(view_->GetDocument()); }
    void RunSelectSampleDialog() override {
        // The dialog runs modally here, so ChooseSample reads g_selectedSampleOrSplit only after
        // the dialog has closed.
        CSelectSampleDlg dlg(view_);
        dlg.DoModal();
    }
    // The press routines ask this before showing, hiding or formatting the tip, since HideValueTip
    // and SetValueTipText use g_pValueTip without a check.
    bool ValueTipExists() override { return g_pValueTip && g_pValueTip->IsWindow(); }
    void ShowValueTip(int x, int y) override { ShowValueTipAt(*view_, CPoint(x, y)); }
    void HideValueTip() override { g_pValueTip->ShowWindow(SW_HIDE); }
    void SetValueTipText(const std::string& text) override {
        g_pValueTip->SetDlgItemText(IDC_VALUE_TIP_TEXT, text);
    }

private:
    CSynthView* view_;
};

}  // namespace

// The panel routine runs first, then the base class gets the same message.
void CSynthView::OnLButtonDown(UINT flags, CPoint point) {
    OnPanelButtonDown(point.x, point.y);
    CView::OnLButtonDown(flags, point);
}

void CSynthView::OnLButtonDblClk(UINT flags, CPoint point) {
    // A double click sends a second press, so a step button steps twice and a toggle flips back.
    OnPanelButtonDown(point.x, point.y);
    CView::OnLButtonDblClk(flags, point);
}

void CSynthView::OnLButtonUp(UINT flags, CPoint point) {
    // The release point is passed on, but OnPanelButtonUp ignores it.
    OnPanelButtonUp(point.x, point.y);
    CView::OnLButtonUp(flags, point);
}

void CSynthView::OnMouseMove(UINT flags, CPoint point) {
    OnPanelMouseMove(flags, point.x, point.y);
    CView::OnMouseMove(flags, point);
}

void CSynthView::OnPanelButtonDown(int x, int y) {
    // A fresh adapter is made for each message; state between messages lives only in the globals
    // the routines use.
    ViewPanelTarget target(this);
    PanelButtonDown(target, x, y);
}

void CSynthView::OnPanelButtonUp(int, int) {
    ViewPanelTarget target(this);
    PanelButtonUp(target);
}

void CSynthView::OnPanelMouseMove(UINT flags, int x, int y) {
    ViewPanelTarget target(this);
    PanelMouseMove(target, flags, x, y);
}

void CSynthView::FormatPercentText() {
    // The global FormatPercentText runs with an adapter for this view.
    ViewPanelTarget target(this);
    ::FormatPercentText(target);
}
