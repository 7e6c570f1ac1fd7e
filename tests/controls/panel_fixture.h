// Shared set-up of the panel mouse tests: a fresh song and sound bank (from the
// editor tests' fixture), a view that records what the press asks of it, the
// three layouts, and the press and release state cleared.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/audio_device.h"
#include "host/synth_app.h"
#include "platform/window/gdi.h"
#include "shared/app_settings.h"
#include "shared/mixer.h"
#include "shared/samples.h"
#include "shared/settings.h"
#include "shared/transport.h"
#include "tests/editor/editor_fixture.h"
#include "ui/active_value.h"
#include "ui/knob_drag.h"
#include "ui/knob_midi_out.h"
#include "ui/panel_controls.h"
#include "ui/panel_press.h"
#include "ui/panel_state.h"
#include "ui/view_globals.h"

// A view that notes every call; the tip is a window only when `tipExists`.
class RecordingPanel final : public PanelView {
public:
    // Each overridden call records its name in `calls`, so a test can check which requests a press
    // made, how many, and in what order, as ReleaseEndsEveryHeldState does with the whole list.
    void UpdatePanel() override { Note("panel"); }
    void UpdateTopBar() override { Note("topbar"); }
    void ShowPatternGrid() override { Note("grid"); }
    void ShowSongOrderList() override { Note("order"); }
    // Counts every call in `marks`, whether it sets the flag or clears it. Tests zero `marks`
    // before a press and then expect 0 for a drag and 1 for a stepped fader press.
    void SetModifiedFlag(bool modified) override {
        Note(modified ? "modified on" : "modified off");
        ++marks;
    }
    void SetCapture() override {
        Note("capture");
        captured = true;
    }
    void ReleaseCapture() override {
        Note("release capture");
        captured = false;
    }
    void OnFileSongInfo() override { Note("song info"); }
    // `onSamples` and `onSelectSample` let a test act during the call itself, in the place of the
    // dialog the real view would open. Unset, they do nothing.
    void OnSoundsSamples() override {
        Note("samples");
        if (onSamples) onSamples();
    }
    void OnSoundsSampleSplits() override { Note("splits"); }
    void OnSoundsEffects() override { Note("effects"); }
    void OnOptionsPreferences() override { Note("preferences"); }
    void OnOptionsMidiMapper() override { Note("midi mapper"); }
    void OnOptionsAutomation() override { Note("automation"); }
    void OnOptionsOscilloscope() override { Note("oscilloscope"); }
    void OnOptionsTransmitTweaks() override { Note("transmit tweaks"); }
    void EditSoundName() override { Note("sound name"); }
    void RunSelectSampleDialog() override {
        Note("select sample");
        if (onSelectSample) onSelectSample();
    }
    // With `tipExists` false, the drag tests expect no "show tip" or "hide tip" call, no tip text,
    // and the tip mode to stay 0.
    bool ValueTipExists() override { return tipExists; }
    void ShowValueTip(int x, int y) override {
        Note("show tip");
        tipShown = true;
        tipX = x;
        tipY = y;
    }
    void HideValueTip() override {
        Note("hide tip");
        tipShown = false;
    }
    // Adds nothing to `calls`, so Count and Called never see a text change. Tests read `tipText`
    // directly.
    void SetValueTipText(const std::string& text) override { tipText = text; }

    void Note(const std::string& what) { calls.push_back(what); }
    // Counts across every call since `calls` was last cleared. Tests clear it, or take a count
    // before a step, to count only what that step asks for.
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& c : calls) n += c == what;
        return n;
    }
    bool Called(const std::string& what) const { return Count(what) != 0; }

    std::vector<std::string> calls;
    int marks = 0;
    bool captured = false;
    bool tipExists = true;
    bool tipShown = false;
    int tipX = 0, tipY = 0;
    std::string tipText;
    std::function<void()> onSamples, onSelectSample;
};

enum class Layout { kNormal, kLarge, kSoundModule };

inline const char* LayoutName(Layout l) {
    return l == Layout::kNormal ? "normal" : l == Layout::kLarge ? "large" : "sound module";
}

class PanelTest : public EditorTest {
protected:
    // Runs after the editor fixture's set-up, so these values are the ones every panel test starts
    // from. Store automatically is on here, and the mixer drag test turns it off itself. The audio
    // device opener is replaced by one that reports success.
    void SetUp() override {
        EditorTest::SetUp();
        UseLayout(Layout::kNormal);
        g_storeAutomatically = 1;
        g_saveChanges = 1;
        g_freeAudioDevWhenStopped = 0;
        g_playFlag = 0;
        g_songPlaying = 0;
        g_engineReset = 0;
        g_releaseDevicePending = 0;
        g_masterMute = 0;
        g_tempoDisplay = 120;
        g_sampleCount = 0;
        g_soundEdited = 0;
        g_keepSoundEdits = 0;
        g_lastTweakData = 0;
        GetAppServices().openAudioDevice = [] { return true; };
        for (auto& b : g_topBarButtons) b = 0;
        for (auto* s : {&g_stopButtonState, &g_tempoButtonState, &g_channelButtonState, &g_soundButtonState,
                        &g_storeButtonState})
            *s = 0;
        // Each bus starts at volume 40 with pan, both sends and its override at 0. The master
        // volume is also 40. Fader tests rely on this when they press relative to the handle.
        for (int c = 0; c < kBuses; ++c) {
            g_mixerSettings.volume[c] = 40;
            g_mixerSettings.pan[c] = 0;
            g_mixerSettings.send1[c] = 0;
            g_mixerSettings.send2[c] = 0;
            g_volumeOverrides.bus[c] = 0;
        }
        g_mixerSettings.master = 40;
        g_volumeOverrides.master = 0;
        g_songMode = 1;
        g_patternCue = 0;
        ClearPress();
    }
    // Undoes SetUp in reverse: the press state and layout first, then the opener stub, then the
    // editor fixture's own tear-down.
    void TearDown() override {
        ClearPress();
        g_soundModuleMode = 0;
        UseLayout(Layout::kNormal);
        GetAppServices().openAudioDevice = nullptr;
        EditorTest::TearDown();
    }

    // Clears the state a press leaves behind. It runs before and after each test, so a press a
    // test never releases cannot reach the next test.
    static void ClearPress() {
        g_activeValuePtr = nullptr;
        g_panelDragActive = 0;
        g_panelDragKind = 0;
        g_repeatActive = 0;
        g_valueTipMode = 0;
    }

    // The layout values the view's constructor sets.
    static void UseLayout(Layout l) {
        // The sound-module layout moves the panel to x 8 and the mixer 56 to the left, with the
        // lower panel at 185. The normal and large layouts put the lower panel at 336 and 368.
        g_soundModuleMode = l == Layout::kSoundModule ? 1 : 0;
        g_panelX = l == Layout::kSoundModule ? 8 : 12;
        g_panelY = 27;
        g_mixerShiftX = l == Layout::kSoundModule ? 56 : 0;
        g_lowerPanelY = l == Layout::kNormal ? 336 : l == Layout::kLarge ? 368 : 185;
    }

    // View points of a row's centre (synthesizer rows in the section unless in
    // view coordinates; mixer rows from mixer space).
    static CPoint SynthCentre(int row) {
        // The centre uses integer halves. A row spanning 10..50 by 20..40 that is not in view
        // coordinates lands, in the normal layout, at (30 + 12, 30 + 27) = (42, 57).
        const PanelControl& c = g_panelControls[size_t(row)];
        const bool view = PanelRowInViewCoordinates(row);
        return {(c.left + c.right) / 2 + (view ? 0 : g_panelX), (c.top + c.bottom) / 2 + (view ? 0 : g_panelY)};
    }
    static CPoint SynthPoint(int row, int dx, int dy) {
        const PanelControl& c = g_panelControls[size_t(row)];
        const bool view = PanelRowInViewCoordinates(row);
        return {c.left + dx + (view ? 0 : g_panelX), c.top + dy + (view ? 0 : g_panelY)};
    }
    // Shifts mixer-space x left by the layout's shift and moves y from kMixerSpaceTop to the lower
    // panel's top. In the sound-module layout, mixer point (100, kMixerSpaceTop + 10) becomes (44,
    // 195).
    static CPoint MixerToView(int mx, int my) { return {mx - g_mixerShiftX, my - kMixerSpaceTop + g_lowerPanelY}; }
    static CPoint MixerCentre(int row) {
        const PanelControl& c = g_mixerControls[size_t(row)];
        return MixerToView((c.left + c.right) / 2, (c.top + c.bottom) / 2);
    }

public:
    void Press(CPoint p) { PanelButtonDown(view, p.x, p.y); }
    // MK_LBUTTON by default means the button is held. Passing 0 moves with the button up, which
    // ends a press.
    void Move(CPoint p, UINT flags = MK_LBUTTON) { PanelMouseMove(view, flags, p.x, p.y); }
    void Release() { PanelButtonUp(view); }
    void Click(CPoint p) {
        Press(p);
        Release();
    }

protected:
    static int32_t Live(SoundParam p) { return g_liveKnobs[p]; }

    // A member, so every test starts with an empty call list and the tip window present.
    RecordingPanel view;
};
