/*
 * Draws and drives the automation panel and keeps the knob lanes in step with the mouse. The 40 ms
 * timer calls UpdateAutomationKnobs, which compares each button and knob with the state kept from
 * its last drawing and blits only those that differ. PaintAutomationPanel resets those kept states
 * so that everything is drawn again. A press captures the mouse and goes to a use, set or clear
 * button or to a knob drag, and button up releases it. A drag is shared with the engine through
 * g_dragKnob: its value and index are stored before its dragging flag is raised with release
 * order.
 */
#include "ui/automation_dlg.h"

#include <algorithm>
#include <atomic>

#include "res/resource_ids.h"
#include "shared/app_settings.h"
#include "shared/automation.h"
#include "shared/editor.h"
#include "shared/sound_bank.h"
#include "shared/transport.h"
#include "shared/voice_state.h"
#include "ui/knob_target_dlg.h"
#include "ui/skin_blitter.h"
#include "ui/tool_windows.h"
#include "ui/transport.h"
#include "ui/view_globals.h"
#include "ui/view_timer.h"

// Indexed by modulation target; StyleOf picks the knob strip and the value tip's scale from it,
// and any target past the table reads as style 0.
const uint8_t g_knobStyle[kModTargets] = {
    1, 0, 2, 1, 2, 3, 1, 3,  // oscillators: tunes 1, pulse width 0, modulation and FM 2, volumes 3
    0, 0, 0, 0, 0, 0, 2,     // amplifier, filter cutoff 0, resonance 2
    0, 0, 0, 0, 0, 2, 2,     // filter envelope 0, LFO 2
    0, 0, 0, 0, 0, 2, 2, 2,  // user envelope 0, vibrato and portamento 2
    3,                       // distortion
};

UINT g_autoTimerId = 0;
int32_t g_autoShownPos = 0;
uint8_t g_knobShownValue[kAutomationKnobs];
uint8_t g_knobDrawnValue[kAutomationKnobs];
// Kept drawn states: UpdateAutomationKnobs blits a button only when its kept state differs from
// the current one.
int32_t g_useDrawn[kAutomationKnobs];
int32_t g_setDrawn[kAutomationKnobs];
int32_t g_clearDrawn[kAutomationKnobs];
// Held at 1 from PressSet or PressClear until OnPanelButtonUp clears every entry.
int32_t g_setPressed[kAutomationKnobs];
int32_t g_clearPressed[kAutomationKnobs];
// Drag origin: the mouse point and lane value at StartDrag; each move is measured from these, not
// from the previous move.
CPoint g_dragAnchor;
int32_t g_dragStartValue = 0;
int32_t g_dragStartPos = 0;
// The last value a drag produced; button up fills the rest of the song position with it while
// playing.
uint8_t g_dragLastValue = 0;

namespace {

constexpr int kPitch = 30;  // knob k's column is kPitch x k further right
constexpr int kButtonW = 22, kButtonH = 11;
constexpr int kUseY = 26, kSetY = 86, kClearY = 109, kKnobY = 45;
constexpr int kUseSpriteX = 552, kHoldSpriteX = 506;  // in bitmap 199: grey, then green or yellow 12 below

// A lane index as a 32-bit word: raised to 0, capped far beyond the lanes.
int32_t LaneIndex(int64_t x) { return int32_t(std::clamp<int64_t>(x, 0, INT32_MAX)); }

// Indexes that lie in the lanes (song positions 0 to 198).
bool InLanes(int64_t index) { return index >= 0 && index < kLaneBytes; }

// Out-of-range knobs and indexes read 0 instead of indexing past g_tweakLaneData.
uint8_t LaneByte(uint32_t knob, int64_t index) {
    return knob < uint32_t(kAutomationKnobs) && InLanes(index) ? RelaxedLoad(g_tweakLaneData[knob][index]) : 0;
}

// Writes outside the lanes are dropped, so callers may pass an index such as one past the last
// position.
void SetLaneByte(uint32_t knob, int64_t index, uint8_t value) {
    if (knob < uint32_t(kAutomationKnobs) && InLanes(index)) RelaxedStore(g_tweakLaneData[knob][index], value);
}

int StyleOf(uint32_t target) { return target < uint32_t(kModTargets) ? g_knobStyle[target] : 0; }

// Edges count as inside: right and bottom are inclusive.
bool Inside(CPoint p, int left, int right, int top, int bottom) {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

// Tick parity of voice 0's engine state; PlayedLanePos and OnPanelButtonUp count one step further
// into a row when it is 0.
int32_t TickParity() { return RelaxedLoad(g_voiceState[0].tickParity); }

}  // namespace

// Two steps per row: with song position s and row r, the step last played is the previous row's
// first step, or its second when the parity is 0. Example: r = 5 with parity 0 gives s x
// kLaneBytesPerPosition + 9; at row 0 of position 0 the result, -1 or -2, is raised to 0.
int32_t PlayedLanePos() {
    const int64_t s = g_trackSongPos[0], r = g_trackRow[0];
    return LaneIndex(s * kLaneBytesPerPosition + 2 * r - 2 + (TickParity() == 0 ? 1 : 0));
}

// The order-list top plus cursor picks the song position; g_editStep counts rows of two lane steps
// each, so edit step 3 lands 6 bytes in.
int32_t EditLanePos() {
    const int64_t position = int64_t(g_orderTop) + int64_t(g_orderCursor);
    return LaneIndex(position * kLaneBytesPerPosition + 2 * int64_t(g_editStep));
}

// Follows the transport: the played step while g_songPlaying is set, otherwise the edit cursor's
// row.
int32_t ShownLanePos() { return g_songPlaying != 0 ? PlayedLanePos() : EditLanePos(); }

std::string AutomationValueText(int style, uint32_t v) {
    // Style 1: 2.5 v - 100, cut toward zero; the others 1.25 v.
    const int64_t value = v;
    // Worked values for style 1: v = 0 gives -100%, 39 gives -2%, 40 gives 0%, 41 gives 2%, 80
    // gives 100%. Below 40 the magnitude is computed on the positive side and prefixed with a
    // minus sign. Other styles: 3 gives 3% (15 / 4), 80 gives 100%.
    if (style == 1) {
        if (value >= 40) return std::to_string((5 * value - 200) / 2) + "%";
        return "-" + std::to_string((200 - 5 * value) / 2) + "%";
    }
    return std::to_string(5 * value / 4) + "%";
}

// Four passes, use, set and clear buttons, then knobs; each blits only where the kept drawn state
// differs, then records what it drew.
void UpdateAutomationKnobs(SkinBlitter& out) {
    for (int k = 0; k < kAutomationKnobs; ++k) {
        const int32_t on = int32_t(g_knobEnabled[k].load());
        if (g_useDrawn[k] == on) continue;
        // Use sprites sit at x 552 in the button bitmap, row 13 when on and row 1 when off;
        // columns start at x 17 and step by kPitch.
        out.Blit(kSkinButtons, 17 + kPitch * k, kUseY, kButtonW, kButtonH, kUseSpriteX, on ? 13 : 1);
        g_useDrawn[k] = on;
    }
    for (int k = 0; k < kAutomationKnobs; ++k) {
        if (g_setDrawn[k] == g_setPressed[k]) continue;
        out.Blit(kSkinButtons, 17 + kPitch * k, kSetY, kButtonW, kButtonH, kHoldSpriteX, g_setPressed[k] ? 13 : 1);
        g_setDrawn[k] = g_setPressed[k];
    }
    for (int k = 0; k < kAutomationKnobs; ++k) {
        if (g_clearDrawn[k] == g_clearPressed[k]) continue;
        out.Blit(kSkinButtons, 17 + kPitch * k, kClearY, kButtonW, kButtonH, kHoldSpriteX, g_clearPressed[k] ? 13 : 1);
        g_clearDrawn[k] = g_clearPressed[k];
    }
    // Taken afresh on every call, so the knobs follow the engine and the edit cursor even when no
    // button changed.
    g_autoShownPos = ShownLanePos();
    // Acquire pairs with StartDrag's release store, so a raised flag comes with that drag's index
    // and value.
    const bool dragging = g_dragKnob.dragging.load(std::memory_order_acquire) != 0;
    const uint32_t dragged = g_dragKnob.index;
    // The dragged knob shows the live drag value, since while playing its lane only gets the value
    // as the engine records it.
    for (int k = 0; k < kAutomationKnobs; ++k)
        g_knobShownValue[k] = dragging && dragged == uint32_t(k) ? uint8_t(g_dragKnob.value.load())
                                                                  : LaneByte(uint32_t(k), g_autoShownPos);
    for (int k = 0; k < kAutomationKnobs; ++k) {
        if (g_knobDrawnValue[k] == g_knobShownValue[k]) continue;
        // A value above 80 (which neither the panel nor the engine writes)
        // shows as 80.
        const int v = std::min<int>(g_knobShownValue[k], kMaxKnobValue);
        // Frames are 30 x 29, stacked 30 rows apart with the highest value first: v = 80 uses
        // source row 0, v = 35 row 1350, v = 0 row 2400.
        out.Blit(kKnobStyleStrip[StyleOf(g_knobParam[k])], 13 + kPitch * k, kKnobY, 30, 29, 0, 30 * (kMaxKnobValue - v));
        g_knobDrawnValue[k] = g_knobShownValue[k];
    }
}

void PaintAutomationPanel(SkinBlitter& out) {
    // Copies a rectangle of the frame bitmap to the same place in the window.
    auto piece = [&out](int x, int y, int w, int h) { out.Blit(kSkinAutomationFrame, x, y, w, h, x, y); };
    // Around the buttons and knobs only: the full-width bands, the gaps of the
    // three button rows and the ends of the knob row.
    for (const auto& [y, h] : {std::pair{0, 26}, {37, 8}, {74, 12}, {97, 12}, {120, 24}})
        piece(0, y, kAutomationClientWidth, h);
    // Per button row: the 17-pixel left end, the 8-pixel gaps between columns (button k is at 17 +
    // 30k and 22 wide, so gap k starts at 39 + 30k) and the right end from 309, where the last
    // column's button ends.
    for (int y : {kUseY, kSetY, kClearY}) {
        piece(0, y, 17, kButtonH);
        for (int k = 0; k < kAutomationKnobs - 1; ++k) piece(39 + kPitch * k, y, 8, kButtonH);
        piece(309, y, 17, kButtonH);
    }
    // Knob frames start at 13 + 30k and are 30 wide, so the knob row's ends are 0..13 and
    // 313..326.
    piece(0, kKnobY, 13, 29);
    piece(313, kKnobY, 13, 29);
    // Kept states are set to values the real ones do not take (-1 for the 0/1 buttons, 255 for
    // knob values 0..80), so the update that follows draws everything.
    std::fill(std::begin(g_knobDrawnValue), std::end(g_knobDrawnValue), uint8_t{255});
    std::fill(std::begin(g_useDrawn), std::end(g_useDrawn), -1);
    std::fill(std::begin(g_setDrawn), std::end(g_setDrawn), -1);
    std::fill(std::begin(g_clearDrawn), std::end(g_clearDrawn), -1);
    UpdateAutomationKnobs(out);
}

// ---------------------------------------------------------------- the window

CAutomationDlg::CAutomationDlg(CWnd* parent) : CDialog(IDD_AUTOMATION, parent) { m_ownerDraws = true; }

bool CAutomationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetClientSize(kAutomationClientWidth, kAutomationClientHeight);
    // Restores the position DestroyWindow saved in g_autoDlgPos.
    PlaceAt(*this, g_autoDlgPos);
    // Drives UpdateKnobs through OnTimer every kAutomationTimerMs.
    g_autoTimerId = SetTimer(kAutomationTimerId, kAutomationTimerMs);
    return true;
}

bool CAutomationDlg::DestroyWindow() {
    // Only a live window has a place to save and a timer to stop; otherwise the call goes straight
    // to the base class.
    if (IsWindow()) {
        SavePlace(*this, g_autoDlgPos);
        KillTimer(g_autoTimerId);
        // A drag cut short by the window's end stops recording.
        g_dragKnob.dragging.store(0, std::memory_order_release);
    }
    return CDialog::DestroyWindow();
}

// Empty, so Enter neither closes the panel nor does anything else.
void CAutomationDlg::OnOK() {}

// Esc does not close the panel; it only hands the activation to the main window.
void CAutomationDlg::OnCancel() { GiveActivationToMainWindow(); }

void CAutomationDlg::OnPaint() {
    CPaintDC dc(this);
    DcSkinBlitter out(dc);
    PaintAutomationPanel(out);
}

void CAutomationDlg::RepaintNow() {
    CClientDC dc(this);
    DcSkinBlitter out(dc);
    PaintAutomationPanel(out);
}

void CAutomationDlg::UpdateKnobs() {
    CClientDC dc(this);
    DcSkinBlitter out(dc);
    UpdateAutomationKnobs(out);
}

// Each tick redraws whatever changed since the last one.
void CAutomationDlg::OnTimer(UINT) {
    UpdateKnobs();
    Default();
}

// Space starts or stops the transport first; every key then returns the activation to the main
// window.
void CAutomationDlg::OnKeyDown(UINT vk, UINT, UINT) {
    if (vk == VK_SPACE) RunTransport(TransportCommand::kToolWindowSpace, {});
    GiveActivationToMainWindow();
    Default();
}

void CAutomationDlg::OnLButtonDown(UINT, CPoint point) {
    OnPanelButtonDown(point);
    Default();
}

// A double click is treated as a second press, so quick clicks on a button each count.
void CAutomationDlg::OnLButtonDblClk(UINT, CPoint point) {
    OnPanelButtonDown(point);
    Default();
}

void CAutomationDlg::OnLButtonUp(UINT, CPoint point) {
    OnPanelButtonUp(point);
    Default();
}

void CAutomationDlg::OnMouseMove(UINT flags, CPoint point) {
    OnPanelMouseMove(flags, point);
    Default();
}

// Capture is taken before the hit test, so the matching button up and drag moves reach the panel
// even outside it; a miss keeps the capture until OnPanelButtonUp. Button hit areas are one pixel
// narrower on each side than the drawn buttons, and a knob's is its middle, x 19..37 and y 52..70.
void CAutomationDlg::OnPanelButtonDown(CPoint point) {
    SetCapture();
    for (int k = 0; k < kAutomationKnobs; ++k)
        if (Inside(point, 18 + kPitch * k, 37 + kPitch * k, 26, 36)) return PressUse(k);
    for (int k = 0; k < kAutomationKnobs; ++k)
        if (Inside(point, 18 + kPitch * k, 37 + kPitch * k, 86, 96)) return PressSet(k);
    for (int k = 0; k < kAutomationKnobs; ++k)
        if (Inside(point, 18 + kPitch * k, 37 + kPitch * k, 109, 119)) return PressClear(k);
    for (int k = 0; k < kAutomationKnobs; ++k)
        if (Inside(point, 19 + kPitch * k, 37 + kPitch * k, 52, 70)) return StartDrag(k, point);
}

// Any press marks the song changed. On goes to off directly; off goes to on and keeps the knob's
// sound and target unless it has no sound yet (sound 0).
void CAutomationDlg::PressUse(int k) {
    g_docModified = 1;
    if (g_knobEnabled[k] != 0) {
        g_knobEnabled[k] = 0;
        UpdateKnobs();
        return;
    }
    g_knobEnabled[k] = 1;
    if (g_knobSound[k] != 0) {
        UpdateKnobs();
        return;
    }
    // No sound yet: choose one (and the target); without a choice the knob
    // stays off.
    g_selSound = int32_t(g_knobSound[k].load());
    g_selKnobParam = int32_t(g_knobParam[k].load());
    ReleaseCapture();  // the dialog takes the mouse
    CKnobTargetDlg dlg;
    if (dlg.DoModal() == IDOK) {
        g_knobSound[k] = uint32_t(g_selSound);
        g_knobParam[k] = uint32_t(g_selKnobParam);
    } else {
        g_knobEnabled[k] = 0;
    }
    g_setPressed[k] = 0;
    // The whole panel is painted again, resetting every kept state, once the dialog has closed.
    RepaintNow();
    GiveActivationToMainWindow();
}

// The set button shows pressed while the target dialog is open; g_selSound and g_selKnobParam
// carry the knob's choice in and the new choice out.
void CAutomationDlg::PressSet(int k) {
    g_setPressed[k] = 1;
    UpdateKnobs();
    g_selSound = int32_t(g_knobSound[k].load());
    g_selKnobParam = int32_t(g_knobParam[k].load());
    ReleaseCapture();  // the dialog takes the mouse
    CKnobTargetDlg dlg;
    if (dlg.DoModal() == IDOK) {
        // The old target keeps no offset.
        const uint32_t oldSound = g_knobSound[k], oldTarget = g_knobParam[k];
        // Range-checked before zeroing, so the indexes stay inside g_modulationBank.
        if (oldTarget < uint32_t(kModTargets) && oldSound < uint32_t(kSoundSlots))
            RelaxedStore(g_modulationBank[oldTarget][oldSound], uint8_t{0});
        g_knobSound[k] = uint32_t(g_selSound);
        g_knobParam[k] = uint32_t(g_selKnobParam);
        // Only an accepted dialog marks the song changed.
        g_docModified = 1;
    }
    g_setPressed[k] = 0;
    RepaintNow();
    GiveActivationToMainWindow();
}

// The clear button stays drawn pressed until button up. One whole song position is cleared from
// its first step: the playing one, or the one under the order-list cursor.
void CAutomationDlg::PressClear(int k) {
    g_clearPressed[k] = 1;
    UpdateKnobs();
    if (g_songPlaying != 0) {
        g_autoShownPos = LaneIndex(int64_t(g_trackSongPos[0]) * kLaneBytesPerPosition);
    } else {
        g_autoShownPos = LaneIndex((int64_t(g_orderTop) + int64_t(g_orderCursor)) * kLaneBytesPerPosition);
        // Stopped, the edit cursor goes back to the position's first row, so the view must be
        // redrawn.
        g_editStep = 0;
        g_lastShownRow = -10;  // the view's next tick repaints the grid
        RequestDeferredRedraw();
    }
    // SetLaneByte drops every write past the lanes, so clearing at position 199 changes nothing.
    for (int i = 0; i < kLaneBytesPerPosition; ++i) SetLaneByte(uint32_t(k), int64_t(g_autoShownPos) + i, 0);
    g_docModified = 1;
}

// The drag starts from the lane's value at the shown step, the value the knob already shows.
void CAutomationDlg::StartDrag(int k, CPoint point) {
    g_dragAnchor = point;
    g_dragStartPos = ShownLanePos();
    g_dragLastValue = LaneByte(uint32_t(k), g_dragStartPos);
    g_dragStartValue = g_dragLastValue;
    // Value and knob before the flag: the engine's next tick must not record
    // the previous drag's value into this knob's lane.
    g_dragKnob.value = uint32_t(g_dragStartValue);
    g_dragKnob.index = uint32_t(k);
    g_dragKnob.dragging.store(1, std::memory_order_release);
    g_docModified = 1;
    ShowValueTipAt(*this, CPoint(kPitch * k + 15, 50));
    // One move at the press point gives the tip its text and, when stopped, writes the value at
    // once.
    OnPanelMouseMove(0, point);
}

// Upward is higher: one unit per pixel from the anchor, clamped to 0..80. Example: start 40 with
// the mouse 15 pixels above the anchor gives 55; 60 pixels below gives 0.
void CAutomationDlg::OnPanelMouseMove(UINT, CPoint point) {
    if (g_dragKnob.dragging.load(std::memory_order_acquire) == 0) return;
    g_docModified = 1;
    const int64_t v = std::clamp<int64_t>(int64_t(g_dragStartValue) + g_dragAnchor.y - point.y, 0, kMaxKnobValue);
    g_dragKnob.value = uint32_t(v);
    g_dragLastValue = uint8_t(v);
    const uint32_t knob = g_dragKnob.index;
    // Taking the index modulo the knob count keeps the style lookup inside g_knobParam.
    if (g_pValueTip && g_pValueTip->IsWindow())
        g_pValueTip->SetDlgItemText(IDC_VALUE_TIP_TEXT, AutomationValueText(StyleOf(g_knobParam[knob % kAutomationKnobs]), uint32_t(v)));
    // Stopped: both steps of the edit cursor's row. Playing: the engine
    // records the value at each tick.
    if (g_songPlaying == 0) {
        const int32_t pos = EditLanePos();
        SetLaneByte(knob, pos, g_dragLastValue);
        // The second step is skipped when pos is a position's last step, so the write does not
        // spill into the next song position.
        if (pos % kLaneBytesPerPosition != kLaneBytesPerPosition - 1) SetLaneByte(knob, int64_t(pos) + 1, g_dragLastValue);
    }
    UpdateKnobs();
}

// Ends any press: hides the tip, frees the mouse, finishes a drag and releases every set and clear
// button.
void CAutomationDlg::OnPanelButtonUp(CPoint) {
    if (g_pValueTip && g_pValueTip->IsWindow()) g_pValueTip->ShowWindow(SW_HIDE);
    ReleaseCapture();
    if (g_dragKnob.dragging.load(std::memory_order_acquire) != 0) {
        const uint32_t k = g_dragKnob.index;
        if (g_songPlaying != 0) {
            const int64_t s = g_trackSongPos[0], r = g_trackRow[0];
            // With these, the step the engine played last is 2(r - 1) + half, as in PlayedLanePos.
            const int64_t half = TickParity() == 0 ? 1 : 0;
            const int64_t base = s * kLaneBytesPerPosition;
            // From two steps after the step last played to the end of the song
            // position: one value throughout, or nothing is filled. At the end
            // of a 128-row pattern that range lies beyond the position.
            const int64_t first = 2 * r + half;
            // Example: r = 10, half = 1: the check runs from step 21 to the position's end, and if
            // every byte matches, steps 19 onward take the last drag value. Position 199 fails
            // InLanes(base).
            if (first < kLaneBytesPerPosition && InLanes(base)) {
                const uint8_t value = LaneByte(k, base + first);
                bool same = true;
                for (int64_t i = first + 1; i < kLaneBytesPerPosition && same; ++i) same = LaneByte(k, base + i) == value;
                if (same) {
                    g_autoShownPos = LaneIndex(base);
                    for (int64_t i = 2 * std::max<int64_t>(r - 1, 0) + half; i < kLaneBytesPerPosition; ++i)
                        SetLaneByte(k, base + i, g_dragLastValue);
                }
            }
        }
        // Lowered last, with release, after the lane writes above.
        g_dragKnob.dragging.store(0, std::memory_order_release);
    }
    std::fill(std::begin(g_setPressed), std::end(g_setPressed), 0);
    std::fill(std::begin(g_clearPressed), std::end(g_clearPressed), 0);
    UpdateKnobs();
    GiveActivationToMainWindow();
}
