/*
 * Serves as the main view: it sets the layout globals for the current mode, loads the skin bitmaps
 * and creates the 8-bit surfaces that the pattern grid and song order list are drawn into, then
 * copies them to the window. Painting goes through ViewSkinBlitter and the shared Paint/Update
 * routines, all given the same ViewGeometry built from the layout globals. Keys and the view timer
 * are passed to shared routines through small adapter objects that call back into the view's
 * drawing and the document's modified flag. After a paint, the post-load checks are queued to run
 * once outside it. The destructor releases the bitmaps and surfaces that the constructor created.
 */
#include "ui/synth_view.h"

#include "data/synth_doc.h"
#include "host/audio_device.h"
#include "host/midi_recording.h"
#include "host/render_paths.h"
#include "platform/window/resources.h"
#include "res/resource_ids.h"
#include "data/song_file.h"
#include "shared/app_settings.h"
#include "shared/automation.h"
#include "shared/editor.h"
#include "shared/master_state.h"
#include "shared/mixer.h"
#include "shared/settings.h"
#include "shared/song_info.h"
#include "shared/transport.h"
#include "ui/panel_paint.h"
#include "ui/pattern_grid.h"
#include "ui/song_order_list.h"
#include "ui/skin_blitter.h"
#include "ui/tool_windows.h"
#include "ui/select_command_dlg.h"
#include "ui/transport.h"
#include "ui/view_globals.h"
#include "ui/view_keys.h"
#include "ui/view_timer.h"

#include "host/synth_app.h"

namespace {

// The negative height makes the DIB top-down, so row 0 of bits is the top line. Rows of an 8-bit
// DIB are padded to 4 bytes; the widths used, 632 and 88, are multiples of 4, so width * height is
// the exact image size.
void CreateSurface(CBitmap& surface, uint8_t*& bits, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = uint32_t(width * height);
    info.bmiHeader.biClrUsed = 32;
    info.bmiHeader.biClrImportant = 32;
    for (int i = 0; i < 32; ++i) info.bmiColors[i] = g_surfacePalette[i];
    // CreateDIBSection fills bits with the pixel memory, which the drawing routines write
    // directly.
    surface.CreateDIBSection(info, DIB_RGB_COLORS, &bits);
}

// The panel's copies from the skin bitmaps, through a client context of the
// view.
class ViewSkinBlitter : public SkinBlitter {
public:
    // dc_ is declared before out_ and is therefore built first; out_ keeps a reference to it, so
    // swapping the two declarations would hand it an unbuilt context.
    explicit ViewSkinBlitter(CWnd* view) : dc_(view), out_(dc_) {}
    void Blit(int bitmap, int x, int y, int w, int h, int sx, int sy) override { out_.Blit(bitmap, x, y, w, h, sx, sy); }

private:
    CClientDC dc_;
    DcSkinBlitter out_;
};

// The key routines' view: the drawing operations and the document's flag.
class ViewKeyTarget : public KeyView {
public:
    explicit ViewKeyTarget(CSynthView* view) : view_(view) {}
    void ShowPatternGrid() override { view_->ShowPatternGrid(); }
    void ShowSongOrderList() override { view_->ShowSongOrderList(); }
    void UpdatePanel() override { view_->UpdatePanel(); }
    void UpdateTopBar() override { view_->UpdateTopBar(); }
    void SetModifiedFlag(bool modified) override {
        if (CDocument* doc = view_->GetDocument()) doc->SetModifiedFlag(modified);
    }
    void RunSelectCommandDialog() override {
        CSelectCommandDlg dlg;  // no parent: it places itself by the cursor
        dlg.DoModal();
    }

private:
    CSynthView* view_;
};

// Rebuilt on every call, so a paint always uses the current layout globals.
PanelGeometry ViewGeometry() {
    return PanelGeometry{g_panelX, g_panelY, g_mixerShiftX, g_lowerPanelY, g_soundModuleMode != 0};
}

}  // namespace

CSynthView::CSynthView() {
    {
        CClientDC dc(this);  // the window does not exist yet: the screen's context
        // NUMCOLORS returns -1 on displays with more than 256 colours, so the warning appears only
        // for palette displays.
        if (dc.GetDeviceCaps(NUMCOLORS) != -1)
            AfxMessageBox("WARNING!\nMorvel Canopy requires a hi- or true color display adapter! Can't display "
                          "graphics in original color depth!",
                          MB_ICONSTOP);
    }
    g_guiThreadId = GetCurrentThreadId();
    BuildNoteKeyMap();
    AddWaveFileCommands();
    AddEditCommands();
    AddViewCommands();
    AddOptionToggles();
    AddSoundCommands();
    OnCommandEntry(ID_FILE_PLAY_STOP, [this] { OnFilePlayStop(); });
    OnUpdateEntry(ID_FILE_PLAY_STOP, [this](CCmdUI* ui) { OnUpdateFilePlayStop(ui); });

    // Each branch keeps the cursor row in the middle of the visible rows: 7 of 15 and 9 of 19.
    if (g_soundModuleMode) {
        g_panelX = 8, g_panelY = 27, g_mixerShiftX = 56, g_lowerPanelY = 185;
        g_gridHeight = 140, g_visibleRows = 15, g_cursorRow = 7;
    } else if (g_largeLayout) {
        g_panelX = 12, g_panelY = 27, g_mixerShiftX = 0, g_lowerPanelY = 368;
        g_gridHeight = 172, g_visibleRows = 19, g_cursorRow = 9;
    } else {
        g_panelX = 12, g_panelY = 27, g_mixerShiftX = 0, g_lowerPanelY = 336;
        g_gridHeight = 140, g_visibleRows = 15, g_cursorRow = 7;
    }

    g_skin.topBar.LoadBitmap(IDB_TOP_BAR);
    size_t glyphBytes = 0;
    g_glyphData = FindRawResource(IDR_GLYPHS, &glyphBytes);
    g_skin.synthSection.LoadBitmap(IDB_SYNTH_SECTION);
    g_skin.mixerSection.LoadBitmap(IDB_MIXER_SECTION);
    g_skin.automationFrame.LoadBitmap(IDB_AUTOMATION_FRAME);
    g_skin.scopeFrame.LoadBitmap(IDB_SCOPE_FRAME);
    g_skin.knobA.LoadBitmap(IDB_KNOB_A);
    g_skin.knobBipolar.LoadBitmap(IDB_KNOB_BIPOLAR);
    g_skin.knobC.LoadBitmap(IDB_KNOB_C);
    g_skin.knobD.LoadBitmap(IDB_KNOB_D);
    g_skin.lamp.LoadBitmap(IDB_LAMP);
    g_skin.buttons.LoadBitmap(IDB_BUTTONS);
    g_skin.digits.LoadBitmap(IDB_DIGITS);
    g_skin.smallKnobPan.LoadBitmap(IDB_SMALL_KNOB_PAN);
    g_skin.smallKnobSend.LoadBitmap(IDB_SMALL_KNOB_SEND);
    g_skin.nameFont.LoadBitmap(IDB_NAME_FONT);

    // Both surfaces must exist before any ShowPatternGrid or ShowSongOrderList, which copy from
    // them.
    CreateSurface(g_gridSurface, g_gridBits, 632, g_gridHeight);
    CreateSurface(g_orderSurface, g_orderBits, 88, 60);

    for (auto& level : g_meterLevels) level = 16;
    delete g_pValueTip;  // only ever one view at a time; never leave an old tip behind
    g_pValueTip = new CValueTipDlg;
}

CSynthView::~CSynthView() {
    for (CBitmap* b : {&g_skin.topBar, &g_skin.synthSection, &g_skin.mixerSection, &g_skin.automationFrame,
                       &g_skin.scopeFrame, &g_skin.knobA, &g_skin.knobBipolar, &g_skin.knobC, &g_skin.knobD,
                       &g_skin.lamp, &g_skin.buttons, &g_skin.digits, &g_skin.smallKnobPan, &g_skin.smallKnobSend,
                       &g_skin.nameFont})
        b->DeleteObject();
    g_gridSurface.DeleteObject();
    // The bits pointers point into the freed DIB memory, so they are cleared together with their
    // bitmaps.
    g_gridBits = nullptr;
    g_orderSurface.DeleteObject();
    g_orderBits = nullptr;
    if (g_pValueTip && g_pValueTip->IsWindow()) g_pValueTip->DestroyWindow();
}

CSynthDoc* CSynthView::GetDocument() const { return static_cast<CSynthDoc*>(CView::GetDocument()); }

void CSynthView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // The timer drives ViewTimerTick through OnTimer; PostNcDestroy stops it.
    g_viewTimer = SetTimer(kViewTimerId, kViewTimerMs);
}

void CSynthView::OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) {
    PaintPanel();
    ShowPatternGrid();
    ShowSongOrderList();
    if (g_automationOn && g_pAutomationDlg) g_pAutomationDlg->RedrawWindow(nullptr, RDW_UPDATENOW);
    if (g_scopeOn && g_pScopeDlg) g_pScopeDlg->RedrawWindow(nullptr, RDW_UPDATENOW);
    CView::OnUpdate(sender, hint, hintObject);
}

void CSynthView::OnDraw(CDC*) {
    PaintPanel();
    UpdateTopBar();
    ShowPatternGrid();
    ShowSongOrderList();
    // The post-load checks may show boxes and dialogs: they run right after
    // this paint, not inside it.
    if (g_songInfoOnLoad && !postLoadChecksQueued_) {
        // The flag keeps repeated paints from queueing more than one run; the alive token makes
        // the call do nothing if the view has gone before it runs.
        postLoadChecksQueued_ = true;
        AfxCallAfter([this, alive = LifeToken()] {
            if (!*alive) return;
            postLoadChecksQueued_ = false;
            RunPostLoadChecks();
        });
    }
}

void CSynthView::RunPostLoadChecks() {
    if (!g_songInfoOnLoad) return;
    // Cleared before any box is shown, so the checks run once per load.
    g_songInfoOnLoad = 0;
    CDocument* doc = GetDocument();
    // A polyphony setting of 6 or above reads entry 5 of the table.
    const uint32_t voices = uint32_t(g_polyphonyVoices[g_polyphony < 6 ? uint32_t(g_polyphony) : 5u]);
    // An untitled document is never warned about.
    if (g_songVoices > voices && doc && doc->GetTitle() != "Untitled") {
        if (CWnd* main = AfxGetMainWnd()) main->SetForegroundWindow();
        AfxMessageBox(LoadResString(IDS_TOO_MANY_VOICES), MB_OK);
    }
    if (g_showInfoOnOpen) {
        if (CWnd* main = AfxGetMainWnd()) main->SetForegroundWindow();
        // Set around the dialog, which clears it itself, and cleared again in case it did not.
        g_songInfoFromLoad = 1;
        ShowSongInfoAfterLoad();
        g_songInfoFromLoad = 0;
    }
}


// Reports the background as erased, so the client is not cleared before OnDraw paints all of it.
bool CSynthView::OnEraseBkgnd(CDC*) { return true; }

void CSynthView::OnSetFocus(CWnd* oldWnd) {
    g_viewHasFocus = 1;
    CView::OnSetFocus(oldWnd);
}

void CSynthView::OnKillFocus(CWnd* newWnd) {
    g_viewHasFocus = 0;
    // The flag changes first, so this full redraw already sees the view without focus.
    OnUpdate(nullptr, 0, nullptr);
    CView::OnKillFocus(newWnd);
}

void CSynthView::OnTimer(UINT id) {
    // Forwards the tick's drawing calls to this view; it lives only for the one call.
    struct Target final : ViewTimerTarget {
        explicit Target(CSynthView& v) : view(v) {}
        void ShowPatternGrid() override { view.ShowPatternGrid(); }
        void ShowSongOrderList() override { view.ShowSongOrderList(); }
        void UpdatePanel() override { view.UpdatePanel(); }
        void UpdateTopBar() override { view.UpdateTopBar(); }
        void SetDocumentModified(bool modified) override {
            if (CDocument* doc = view.GetDocument()) doc->SetModifiedFlag(modified);
        }
        CSynthView& view;
    } target(*this);
    ViewTimerTick(target);
    CView::OnTimer(id);
}

void CSynthView::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    ViewKeyTarget target(this);
    // Default handling follows only when ViewKeyDown returns true.
    if (ViewKeyDown(vk, target)) CView::OnKeyDown(vk, repeat, flags);
}

void CSynthView::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
    ViewKeyUp(vk);
    CView::OnKeyUp(vk, repeat, flags);
}

LRESULT CSynthView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    PlayMidiRecording();  // notes the MIDI input handed over, before the redraw they asked for
    // A refresh requested elsewhere is served here, on the next message the view handles.
    if (g_refreshPending) {
        g_refreshPending = 0;
        ShowPatternGrid();
    }
    // Every F1 key-down reaching the view opens the help before the default processing.
    if (message == WM_KEYDOWN && wParam == VK_F1) OnHelpInfo();
    return CView::DefWindowProc(message, wParam, lParam);
}

void CSynthView::PostNcDestroy() {
    KillTimer(g_viewTimer);
    CView::PostNcDestroy();
}

void CSynthView::PaintPanel() {
    ViewSkinBlitter out(this);
    PaintPanelWith(out, ViewGeometry());
}

void CSynthView::UpdateTopBar() {
    ViewSkinBlitter out(this);
    UpdateTopBarWith(out, ViewGeometry());
}

void CSynthView::UpdatePanel() {
    ViewSkinBlitter out(this);
    UpdatePanelWith(out, ViewGeometry());
}
void CSynthView::OnFilePlayStop() { RunTransport(TransportCommand::kMenuPlayStop, [this] { UpdateTopBar(); }); }
void CSynthView::OnUpdateFilePlayStop(CCmdUI* ui) { ui->Enable(g_soundModuleMode == 0); }

void CSynthView::DrawPatternGrid() { DrawPatternGridSurface(); }
void CSynthView::DrawSongOrderList() { RenderSongOrderList(g_orderBits, g_glyphData); }

void CSynthView::ShowPatternGrid() {
    if (g_soundModuleMode) return;
    DrawPatternGrid();
    CClientDC dc(this);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&g_gridSurface);
    // Copies 630 of the surface's 632 columns to client y = 194.
    dc.BitBlt(0, 194, 630, g_gridHeight, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    // The song position is painted after the grid copy, on top of it; the reverse order would hide
    // it.
    ViewSkinBlitter out(this);
    PaintSongPositionWith(out, ViewGeometry());
}

void CSynthView::ShowSongOrderList() {
    if (g_soundModuleMode) return;
    DrawSongOrderList();
    CClientDC dc(this);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&g_orderSurface);
    // The list sits 18 pixels below the lower panel's top and 7 from the left edge.
    dc.BitBlt(7, g_lowerPanelY + 18, 88, 60, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}
