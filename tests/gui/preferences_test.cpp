// Preferences from the Options menu, on the test audio device: the lists and
// their selections (none without ports), the slider's range and play-ahead
// time by device kind with a reopening at every new position, the test
// signal, the polyphony choice, the MIDI ports, the boxes acting at once and
// the greyed ones, what Close and Escape keep, and the opener's own steps.
#include "tests/gui/gui_fixture.h"

#include "engine/event_queue.h"
#include "engine/tables.h"
#include "host/midi_ports.h"
#include "host/preferences_dlg.h"
#include "platform/audio/test_audio_backend.h"
#include "platform/window/resources.h"
#include "res/resource_ids.h"
#include "shared/editor.h"
#include "shared/events.h"
#include "shared/master_state.h"
#include "shared/settings.h"
#include "tests/help/help_page.h"
#include "ui/panel_state.h"
#include "ui/piano_keys.h"

namespace {

// Builds a two-channel output that differs from the others only by its name, so every case that
// lists outputs builds its entries here.
AudioOutputInfo Output(const std::string& name) {
    AudioOutputInfo o;
    o.name = name;
    o.channels = 2;
    o.formats = 0x800;  // 44.1 kHz 16-bit stereo
    return o;
}

// Runs the Options > Preferences command on an open session whose audio goes through a test
// backend. SetUp swaps the app's device services for lambdas that log each call into trace, and
// puts every setting the dialog touches at a known value. TearDown puts back the values that later
// tests expect.
class PreferencesTest : public SessionTest {
protected:
    // The static flag means the engine tables are built and the render threads created once per
    // process, however often the suite is set up. The ASSERT only stops this function and does not
    // stop the suite.
    static void SetUpTestSuite() {
        static bool once = false;
        if (once) return;
        once = true;
        BuildEngineTables();
        ASSERT_TRUE(CreateRenderThreads());
    }

    // The order matters here: the session is opened first, then the outputs, then the services are
    // replaced. With this order the device calls made during setup never reach the trace lambdas.
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(OpenSession());
        // "Microsoft Wave Mapper", "Card A", "Card B" (MME), then "Primary
        // Sound Driver", "Card A", "Card B" (DirectX).
        UseOutputs({Output("Card A"), Output("Card B")});
        AppServices& s = GetAppServices();
        // Logs the call and still opens the real device, so a test can check both the order of
        // calls and g_deviceOpen.
        s.openAudioDevice = [this] {
            trace.push_back("OpenAudioDevice");
            return OpenAudioDevice();
        };
        s.closeAudioDevice = [this] {
            trace.push_back("CloseAudioDevice");
            CloseAudioDevice();
        };
        // Neither MIDI lambda opens a port. Each one logs the index stored at the time of the
        // call, so the trace shows which port the dialog chose before reopening.
        s.openMidiIn = [this] {
            trace.push_back("OpenMidiIn " + std::to_string(g_midiInDevice.load()));
            return true;
        };
        s.openMidiOut = [this] {
            trace.push_back("OpenMidiOut " + std::to_string(g_midiOutDevice.load()));
            return true;
        };
        // There are two input ports and one output port. Input 1 and output 0 are the stored
        // choices the dialog should select on opening.
        g_midiInNames = {"Keys In", "Pads In"};
        g_midiOutNames = {"Synth Out"};
        g_midiInDevice = 1;
        g_midiOutDevice = 0;
        // Output index 1 is the MME "Card A", and 4410 frames is the position the slider shows for
        // it.
        g_waveOutDevice = 1;
        g_responseTime = 4410;
        g_followSong = 1;
        g_markBeats = 1;
        g_storeAutomatically = 1;
        g_saveChanges = 1;
        g_previewNote = 1;
        g_setInstruments = 1;
        g_soundModuleModePending = 0;
        g_bassTrebleEq = 1;
        g_trebleLimiter = 0;
        g_trackerStyle = 0;
        g_testSignal = 0;
        g_playFlag = 0;
        g_masterMute = 0;
        g_releaseDevicePending = 0;
        g_refreshPending = 0;
        // Clears the log so each test sees only the steps taken after SetUp.
        trace.clear();
    }

    // The device is closed before the session is torn down. BuildNoteKeyMap runs after
    // g_trackerStyle is reset, so the key map matches the default style for the next test.
    void TearDown() override {
        CloseAudioDevice();
        SessionTest::TearDown();
        g_deviceCount = 0;
        g_midiInNames.clear();
        g_midiOutNames.clear();
        g_midiInDevice = 0;
        g_midiOutDevice = 0;
        g_waveOutDevice = 0;
        g_testSignal = 0;
        g_soundModuleModePending = 0;
        g_soundModuleMode = 0;
        g_trackerStyle = 0;
        BuildNoteKeyMap();
        g_bassTrebleEq = 1;
        g_trebleLimiter = 0;
        g_polyphony = 5;
        g_engineReset = 0;
        g_masterMute = 0;
        g_releaseDevicePending = 0;
        g_freeAudioDevWhenStopped = 0;
    }

    // Closes any open device before the backend is swapped, then lets EnumerateAudioDevices
    // rebuild the device list and g_deviceCount. Ownership passes to InstallAudioBackend. The raw
    // pointer is kept only so tests can ask the backend what it opened.
    void UseOutputs(std::vector<AudioOutputInfo> outputs) {
        CloseAudioDevice();
        auto b = std::make_unique<TestAudioBackend>(std::move(outputs));
        backend = b.get();
        InstallAudioBackend(std::move(b));
        EnumerateAudioDevices();
    }

    // Runs the command with the script as the dialog's user.
    void Run(std::function<void(CPreferencesDlg&)> script) {
        // The script is queued before the command runs so the fixture can hand it to the dialog
        // when the dialog opens. The cast assumes that the dialog this command opens is a
        // CPreferencesDlg.
        dialogScripts.push_back([script](CDialog& d) { script(static_cast<CPreferencesDlg&>(d)); });
        EXPECT_TRUE(session_->frame->ExecuteCommand(ID_OPTIONS_PREFERENCES));
    }

    // GetDlgItem must find the control, because its result is used without a check.
    static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }

    TestAudioBackend* backend = nullptr;
};

}  // namespace

// The list reads Wave Mapper (0), Card A (1), Card B (2), Primary Sound Driver (3), Card A (4),
// Card B (5). For MME the expected labels fit frames divided by 44.1 per millisecond: 11025 frames
// give 250 ms and 2048 give 46 ms.
TEST_F(PreferencesTest, OpeningShowsTheDeviceItsKindAndResponseTime) {
    struct Case {
        std::vector<std::string> outputs;
        int32_t device;
        int32_t response;
        int shownEntry;  // the first entry beginning with the device's name, ignoring case
        const char* kind;
        int min, max, pos;
        const char* playAhead;
    };
    // In the last two cases the stored device 2 is the MME "Card A". It selects entry 1 because
    // "CARD A" matches when case is ignored, and "Card AB" begins with "Card A".
    const Case cases[] = {
        {{"Card A", "Card B"}, 1, 1024, 1, "MME", 1024, 11025, 1024, "23 ms"},
        {{"Card A", "Card B"}, 2, 11025, 2, "MME", 1024, 11025, 11025, "250 ms"},
        {{"Card A", "Card B"}, 2, 4410, 2, "MME", 1024, 11025, 4410, "100 ms"},
        // The DirectX "Card A" shows as itself: its name is its own.
        {{"Card A", "Card B"}, 4, 15, 4, "DirectX", 0, 23, 15, "50 ms"},
        {{"Card A", "Card B"}, 3, 0, 3, "DirectX", 0, 23, 0, "2 ms"},
        // A stored index past the table stops at its end.
        {{"Card A", "Card B"}, 3, 30, 3, "DirectX", 0, 23, 23, "250 ms"},
        {{"CARD A", "Card A"}, 2, 2048, 1, "MME", 1024, 11025, 2048, "46 ms"},
        {{"Card AB", "Card A"}, 2, 2048, 1, "MME", 1024, 11025, 2048, "46 ms"},
    };
    for (const Case& c : cases) {
        std::vector<AudioOutputInfo> outputs;
        for (const std::string& name : c.outputs) outputs.push_back(Output(name));
        UseOutputs(outputs);
        g_waveOutDevice = c.device;
        g_responseTime = c.response;
        // Reset to 0 after each case, so the next case and TearDown begin with the device marked
        // closed.
        g_deviceOpen = 1;  // nothing to reopen afterwards
        Run([&](CPreferencesDlg& d) {
            EXPECT_EQ(d.m_audioDriver.GetCount(), g_deviceCount);
            EXPECT_EQ(d.m_audioDriver.GetCurSel(), c.shownEntry) << c.device;
            EXPECT_EQ(d.GetDlgItemText(IDC_PREF_DEVICE_TYPE), c.kind) << c.device;
            EXPECT_EQ(d.m_responseTime.GetRangeMin(), c.min);
            EXPECT_EQ(d.m_responseTime.GetRangeMax(), c.max);
            EXPECT_EQ(d.m_responseTime.GetPos(), c.pos);
            // Both the stored response time and the opened one follow the slider. For the index 30
            // case both become 23.
            EXPECT_EQ(g_responseTime.load(), c.pos);
            EXPECT_EQ(d.GetDlgItemText(IDC_PREF_PLAY_AHEAD), c.playAhead) << c.response;
            EXPECT_EQ(g_shownResponseMs, std::stoi(c.playAhead));
            EXPECT_EQ(g_openedResponseTime, c.pos);
            d.PressEscape();
        });
        g_deviceOpen = 0;
    }
    EXPECT_EQ(StepAt("CloseAudioDevice"), -1);  // opening reopens nothing
}

// Polyphony 3 selects "16 voices". The discard-warning box is the inverse of g_saveChanges, so 0
// shows it checked. Follow song and bass & treble stay at SetUp's value of 1.
TEST_F(PreferencesTest, OpeningFillsThePortsPolyphonyAndBoxes) {
    g_polyphony = 3;
    g_testSignal = 1;  // the box shows unchecked all the same
    g_saveChanges = 0;
    g_markBeats = 0;
    g_trebleLimiter = 1;
    g_trackerStyle = 1;
    g_soundModuleModePending = 1;
    g_soundModuleMode = 1;
    Run([&](CPreferencesDlg& d) {
        EXPECT_EQ(d.m_midiIn.GetCount(), 2);
        EXPECT_EQ(d.m_midiIn.GetCurSel(), 1);
        EXPECT_EQ(d.m_midiOut.GetCount(), 1);
        EXPECT_EQ(d.m_midiOut.GetCurSel(), 0);
        ASSERT_EQ(d.m_polyphony.GetCount(), 6);
        const char* voices[] = {"1 voice", "4 voices", "8 voices", "16 voices", "24 voices", "32 voices"};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(d.m_polyphony.GetLBText(i), voices[i]);
        EXPECT_EQ(d.m_polyphony.GetCurSel(), 3);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PREF_TEST_SIGNAL), 0u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PREF_DISCARD_WARNING), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PREF_MARK_BEATS), 0u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PREF_FOLLOW_SONG), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PREF_BASS_TREBLE), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PREF_LIMITER), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PREF_TRACKER_KEYS), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PREF_SOUND_MODULE), 1u);
        d.PressEscape();
    });
}

// Without MIDI ports the stored indices are 0 and the lists empty; a stale
// index past a list selects nothing either. Without output devices the list
// holds one entry, which chooses index 0 and a reopening that fails.
TEST_F(PreferencesTest, EmptyListsSelectNothingAndNoDriverChoosesIndexZero) {
    // The first case has empty lists with index 0. The second has one-entry lists with stale
    // indices 3 and -1. In both, the lists select nothing.
    struct Case {
        std::vector<std::string> in, out;
        int32_t inIndex, outIndex;
    };
    for (const Case& c : {Case{{}, {}, 0, 0}, Case{{"Keys In"}, {"Synth Out"}, 3, -1}}) {
        g_midiInNames = c.in;
        g_midiOutNames = c.out;
        g_midiInDevice = c.inIndex;
        g_midiOutDevice = c.outIndex;
        Run([&](CPreferencesDlg& d) {
            EXPECT_EQ(d.m_midiIn.GetCount(), int(c.in.size()));
            EXPECT_EQ(d.m_midiIn.GetCurSel(), -1);
            EXPECT_EQ(d.m_midiOut.GetCount(), int(c.out.size()));
            EXPECT_EQ(d.m_midiOut.GetCurSel(), -1);
            d.PressEscape();
        });
        // Escape leaves the stale index stored as it was.
        EXPECT_EQ(g_midiInDevice.load(), c.inIndex);
    }

    UseOutputs({});  // its listing's message is the device code's
    ASSERT_EQ(g_deviceCount, 0);
    // Clears the message boxes so the check after the dialog sees only boxes raised by this
    // dialog.
    boxes.clear();
    g_waveOutDevice = 0;
    g_responseTime = 4410;
    trace.clear();
    // Choosing the lone entry keeps index 0 and moves the slider to the MME maximum of 11025
    // frames. It also logs a close and an open, but the device stays closed and no message box is
    // shown.
    Run([&](CPreferencesDlg& d) {
        ASSERT_EQ(d.m_audioDriver.GetCount(), 1);
        EXPECT_EQ(d.m_audioDriver.GetLBText(0), "No driver is available");
        EXPECT_EQ(d.m_audioDriver.GetCurSel(), 0);
        EXPECT_EQ(d.GetDlgItemText(IDC_PREF_DEVICE_TYPE), "MME");
        d.ChooseComboItem(IDC_PREF_AUDIO_DRIVER, 0);
        EXPECT_EQ(g_waveOutDevice.load(), 0);
        EXPECT_EQ(d.m_responseTime.GetPos(), 11025);
        EXPECT_EQ(d.GetDlgItemText(IDC_PREF_PLAY_AHEAD), "250 ms");
        EXPECT_EQ(trace, (std::vector<std::string>{"CloseAudioDevice", "OpenAudioDevice"}));
        EXPECT_EQ(g_deviceOpen, 0);
        d.PressEscape();
    });
    EXPECT_TRUE(boxes.empty());
}

// The device is opened at 2048 frames before the dialog, so the first choice has an open device to
// close and reopen.
TEST_F(PreferencesTest, ANewDeviceStartsAtItsKindsLongestResponseTime) {
    g_responseTime = 2048;
    ASSERT_TRUE(OpenAudioDevice());
    Run([&](CPreferencesDlg& d) {
        // To DirectX: index 23 (250 ms), which the opening lowers to 22.
        d.ChooseComboItem(IDC_PREF_AUDIO_DRIVER, 3);
        EXPECT_EQ(trace, (std::vector<std::string>{"CloseAudioDevice", "OpenAudioDevice"}));
        EXPECT_EQ(g_waveOutDevice.load(), 3);
        EXPECT_EQ(d.GetDlgItemText(IDC_PREF_DEVICE_TYPE), "DirectX");
        EXPECT_EQ(d.m_responseTime.GetRangeMin(), 0);
        EXPECT_EQ(d.m_responseTime.GetRangeMax(), 23);
        EXPECT_EQ(d.m_responseTime.GetPos(), 23);
        EXPECT_EQ(d.GetDlgItemText(IDC_PREF_PLAY_AHEAD), "250 ms");
        EXPECT_EQ(g_deviceOpen, 1);
        // In these checks g_deviceMode is 2 for a DirectX entry and 1 for an MME entry.
        EXPECT_EQ(g_deviceMode.load(), 2);
        EXPECT_EQ(g_responseTime.load(), 22);
        // Back to MME "Card B": 11,025 frames, 250 ms again.
        d.ChooseComboItem(IDC_PREF_AUDIO_DRIVER, 2);
        EXPECT_EQ(d.GetDlgItemText(IDC_PREF_DEVICE_TYPE), "MME");
        EXPECT_EQ(d.m_responseTime.GetRangeMin(), 1024);
        EXPECT_EQ(d.m_responseTime.GetRangeMax(), 11025);
        EXPECT_EQ(g_responseTime.load(), 11025);
        EXPECT_EQ(d.GetDlgItemText(IDC_PREF_PLAY_AHEAD), "250 ms");
        EXPECT_EQ(g_deviceMode.load(), 1);
        // Entry 2 is the MME "Card B", which is output 1 of the backend's zero-based list.
        EXPECT_EQ(backend->LastOpenedOutput(), 1);
        d.PressEscape();
    });
    // Escape keeps the new device.
    EXPECT_EQ(g_waveOutDevice.load(), 2);
    EXPECT_EQ(g_deviceOpen, 1);
}

// Each case sets a slider position and gives the label it should show and whether the device is
// reopened. Setting the same position again reopens nothing. A position of 20000 is past the
// range, so it leaves both the label and the device at 11025 frames and 250 ms.
TEST_F(PreferencesTest, EveryNewSliderPositionReopensTheDevice) {
    ASSERT_TRUE(OpenAudioDevice());
    Run([&](CPreferencesDlg& d) {
        const struct {
            int pos;
            const char* playAhead;
            bool reopens;
        } moves[] = {{2048, "46 ms", true}, {2048, "46 ms", false}, {1024, "23 ms", true},
                     {1067, "24 ms", true}, {11025, "250 ms", true}, {20000, "250 ms", false}};
        for (const auto& m : moves) {
            trace.clear();
            d.MoveSlider(IDC_PREF_RESPONSE, m.pos);
            EXPECT_EQ(d.GetDlgItemText(IDC_PREF_PLAY_AHEAD), m.playAhead) << m.pos;
            EXPECT_EQ(trace.size(), m.reopens ? 2u : 0u) << m.pos;
            EXPECT_EQ(g_deviceOpen, 1);
        }
        EXPECT_EQ(g_responseTime.load(), 11025);
        EXPECT_EQ(g_bufferMs.load(), 250u);
        d.PressEscape();
    });
}

// The slider walks down from index 23 to 0. At each step the label comes from the DirectX table
// and g_responseTime follows the index, even though the device never opens.
TEST_F(PreferencesTest, DirectXPositionsShowTheLatencyTable) {
    // The device stays closed: only the labels are looked at.
    GetAppServices().openAudioDevice = [] { return false; };
    g_waveOutDevice = 3;
    g_responseTime = 0;
    Run([&](CPreferencesDlg& d) {
        const uint32_t ms[24] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100, 150, 200, 250};
        for (int i = 23; i >= 0; --i) {
            d.MoveSlider(IDC_PREF_RESPONSE, i);
            EXPECT_EQ(d.GetDlgItemText(IDC_PREF_PLAY_AHEAD), std::to_string(ms[i]) + " ms");
            EXPECT_EQ(g_responseTime.load(), i);
        }
        d.PressEscape();
    });
}

// In "Free audiodev when stopped" mode the first click opens the device for
// the tone, the second fades it out for the view's timer to release.
TEST_F(PreferencesTest, TheTestSignalTogglesAndNeverOutlivesTheDialog) {
    g_freeAudioDevWhenStopped = 1;
    Run([&](CPreferencesDlg& d) {
        // Playback is flagged inside the dialog to show that starting the tone stops it: the
        // engine is reset to stop and g_playFlag is cleared.
        g_playFlag = 1;
        d.ClickButton(IDC_PREF_TEST_SIGNAL);
        EXPECT_EQ(g_testSignal, 1u);
        EXPECT_EQ(g_deviceOpen, 1);
        EXPECT_EQ(g_engineReset.load(), kResetStop);
        EXPECT_EQ(g_playFlag, 0u);
        EXPECT_EQ(g_refreshPending, 1u);
        EXPECT_EQ(g_releaseDevicePending, 0);
        // Its box is not consulted.
        d.CheckDlgButton(IDC_PREF_TEST_SIGNAL, 1);
        d.ClickButton(IDC_PREF_TEST_SIGNAL);
        EXPECT_EQ(g_testSignal, 0u);
        EXPECT_EQ(g_masterMute, 1u);
        EXPECT_EQ(g_releaseDevicePending, 1);
        EXPECT_EQ(g_deviceOpen, 1);
        g_masterState.masterVolume = 0;  // faded out
        session_->view->OnTimer(kViewTimerId);
        EXPECT_EQ(g_deviceOpen, 0);
        d.PressEscape();
    });
    // The trace holds one open, from the first click, and two closes. One of the closes comes from
    // the view's timer releasing the faded device.
    EXPECT_EQ(trace, (std::vector<std::string>{"OpenAudioDevice", "CloseAudioDevice", "CloseAudioDevice"}));

    // Escape or Close: the tone stops with the dialog.
    g_freeAudioDevWhenStopped = 0;
    // The test tries both endings. Either one clears the test signal without closing the device.
    for (bool close : {false, true}) {
        trace.clear();
        Run([&](CPreferencesDlg& d) {
            d.ClickButton(IDC_PREF_TEST_SIGNAL);
            EXPECT_EQ(g_testSignal, 1u);
            close ? d.ClickButton(IDOK) : d.PressEscape();
        });
        EXPECT_EQ(g_testSignal, 0u);
        EXPECT_EQ(StepAt("CloseAudioDevice"), -1);
    }
}

// Runs once with the device kept and once with it freed when stopped. Entry 2 is stored as
// g_polyphony 2. Queued voice events and the selection and cursor positions are all zeroed. The
// mute and the release request appear only in free-device mode.
TEST_F(PreferencesTest, ANewPolyphonyStopsPlaybackAndClearsTheQueuedNotes) {
    for (uint32_t freeDevice : {0u, 1u}) {
        g_freeAudioDevWhenStopped = freeDevice;
        g_masterMute = 0;
        g_releaseDevicePending = 0;
        g_refreshPending = 0;
        g_engineReset = 0;
        g_playFlag = 1;
        // Sets two events far apart in the queue, to show that the whole queue is cleared.
        g_voiceEvents.code[5][100] = 1;
        g_voiceEvents.code[31][0] = 2;
        for (auto* v : {&g_selFirstPart, &g_selLastPart, &g_selFirstStep, &g_selLastStep, &g_selPattern, &g_editStep,
                        &g_firstTrack, &g_cursorColumn})
            *v = 3;
        Run([&](CPreferencesDlg& d) {
            d.ChooseComboItem(IDC_PREF_POLYPHONY, 2);
            EXPECT_EQ(g_polyphony, 2u);
            EXPECT_EQ(g_engineReset.load(), kResetStop);
            EXPECT_EQ(g_playFlag, 0u);
            EXPECT_EQ(g_voiceEvents.code[5][100], 0);
            EXPECT_EQ(g_voiceEvents.code[31][0], 0);
            for (auto* v : {&g_selFirstPart, &g_selLastPart, &g_selFirstStep, &g_selLastStep, &g_selPattern,
                            &g_editStep, &g_firstTrack, &g_cursorColumn})
                EXPECT_EQ(v->load(), 0u);
            EXPECT_EQ(g_refreshPending, 1u);
            EXPECT_EQ(g_masterMute, freeDevice);
            EXPECT_EQ(g_releaseDevicePending, freeDevice);
            d.PressEscape();
        });
        EXPECT_EQ(g_polyphony, 2u);  // Escape keeps it
    }
}

TEST_F(PreferencesTest, AChosenMidiPortIsReopened) {
    Run([&](CPreferencesDlg& d) {
        d.ChooseComboItem(IDC_PREF_MIDI_IN, 0);
        d.ChooseComboItem(IDC_PREF_MIDI_OUT, 0);
        d.PressEscape();
    });
    // The entries read close-in, open-in 0, close-out, open-out 0. The index in each open comes
    // from the SetUp lambdas, which read the stored device at the time of the call.
    EXPECT_EQ(trace[0], "CloseMidiIn");
    EXPECT_EQ(trace[1], "OpenMidiIn 0");
    EXPECT_EQ(trace[2], "CloseMidiOut");
    EXPECT_EQ(trace[3], "OpenMidiOut 0");
    EXPECT_EQ(g_midiInDevice.load(), 0);
}

TEST_F(PreferencesTest, TheFourHandlerBoxesToggleAtOnce) {
    struct Case {
        int id;
        std::function<int()> value;
    };
    const Case cases[] = {
        {IDC_PREF_SOUND_MODULE, [] { return int(g_soundModuleModePending); }},
        {IDC_PREF_BASS_TREBLE, [] { return int(g_bassTrebleEq); }},
        {IDC_PREF_LIMITER, [] { return int(g_trebleLimiter); }},
        {IDC_PREF_TRACKER_KEYS, [] { return int(g_trackerStyle); }},
    };
    // The sound module click makes the settings differ from the running mode, so a restart message
    // is expected. This answer is queued for it.
    answers = {IDOK};  // the restart message, after the dialog
    Run([&](CPreferencesDlg& d) {
        for (const Case& c : cases) {
            const int before = c.value();
            // Each click flips both the setting and its box straight away. Tracker keys is clicked
            // last, so at this point its note map is the tracker-style one.
            d.ClickButton(c.id);
            EXPECT_EQ(c.value(), 1 - before) << c.id;
            EXPECT_EQ(d.IsDlgButtonChecked(c.id), UINT(1 - before)) << c.id;
        }
        EXPECT_EQ(g_noteKeyCount, 17u);  // the tracker-style map
        d.ClickButton(IDC_PREF_TRACKER_KEYS);
        // The second click on tracker keys goes back to the default map, with one more key: 18
        // against 17.
        EXPECT_EQ(g_noteKeyCount, 18u);
        d.PressEscape();
    });
    // Escape undoes none of them.
    EXPECT_EQ(g_soundModuleModePending, 1);
    EXPECT_EQ(g_bassTrebleEq, 0u);
    EXPECT_EQ(g_trebleLimiter, 1u);
}

TEST_F(PreferencesTest, SoundModuleModeGreysTheSixSequencerBoxes) {
    const int sequencer[] = {IDC_PREF_MARK_BEATS,  IDC_PREF_FOLLOW_SONG,     IDC_PREF_FREE_DEVICE,
                             IDC_PREF_PREVIEW_NOTE, IDC_PREF_SET_INSTRUMENTS, IDC_PREF_TRACKER_KEYS};
    const int others[] = {IDC_PREF_SOUND_MODULE, IDC_PREF_STORE_INSTRUMENTS, IDC_PREF_DISCARD_WARNING,
                          IDC_PREF_BASS_TREBLE, IDC_PREF_TEST_SIGNAL, IDC_PREF_AUDIO_DRIVER};
    // Both the running mode and the pending mode are set, so the dialog opens without any change
    // pending.
    for (uint32_t mode : {1u, 0u}) {
        g_soundModuleMode = mode;
        g_soundModuleModePending = int32_t(mode);
        Run([&](CPreferencesDlg& d) {
            for (int id : sequencer) EXPECT_EQ(Enabled(d, id), mode == 0) << id;
            for (int id : others) EXPECT_TRUE(Enabled(d, id)) << id;
            d.PressEscape();
        });
    }
}

TEST_F(PreferencesTest, TheSoundModuleChoiceAsksForARestartOnlyWhenItDiffers) {
    for (int clicks : {1, 2}) {
        boxes.clear();
        Run([&](CPreferencesDlg& d) {
            // One click makes the pending mode differ from the running mode 0 and raises the
            // restart message. A second click makes them match again, so no message is shown.
            for (int i = 0; i < clicks; ++i) d.ClickButton(IDC_PREF_SOUND_MODULE);
            d.ClickButton(IDOK);
        });
        EXPECT_EQ(g_soundModuleMode, 0u);
        if (clicks == 1) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "This change requires Morvel Canopy to be restarted!");
            EXPECT_EQ(g_soundModuleModePending, 1);
            // Resets the pending mode so that the two-click run starts from a match.
            g_soundModuleModePending = 0;
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

// Close reads the seven boxes; Escape leaves the values as the opener set them.
TEST_F(PreferencesTest, CloseTakesTheSevenBoxesEscapeKeepsThem) {
    struct Case {
        int id;
        std::function<int()> value;  // the setting as the box shows it
    };
    // The discard-warning box shows the inverse of g_saveChanges.
    const Case cases[] = {
        {IDC_PREF_FOLLOW_SONG, [] { return int(g_followSong); }},
        {IDC_PREF_MARK_BEATS, [] { return int(g_markBeats); }},
        {IDC_PREF_FREE_DEVICE, [] { return int(g_freeAudioDevWhenStopped); }},
        {IDC_PREF_STORE_INSTRUMENTS, [] { return int(g_storeAutomatically); }},
        {IDC_PREF_DISCARD_WARNING, [] { return g_saveChanges == 0 ? 1 : 0; }},
        {IDC_PREF_PREVIEW_NOTE, [] { return int(g_previewNote); }},
        {IDC_PREF_SET_INSTRUMENTS, [] { return int(g_setInstruments); }},
    };
    for (const Case& c : cases)
        for (bool close : {false, true}) {
            // The value is read again before each run, because a Close run flips the setting and
            // the next run starts from the flipped value.
            const int before = c.value();
            Run([&](CPreferencesDlg& d) {
                d.ClickButton(c.id);
                close ? d.ClickButton(IDOK) : d.PressEscape();
            });
            EXPECT_EQ(c.value(), close ? 1 - before : before) << c.id << (close ? " Close" : " Escape");
        }
}

// The document's modified state is cleared while the program's own modified byte is set, to show
// that the command changes neither.
TEST_F(PreferencesTest, TheCommandHoldsItsButtonAndLeavesTheModifiedByte) {
    session_->doc->SetModifiedFlag(false);
    g_docModified = 1;
    int held = -1;
    Run([&](CPreferencesDlg& d) {
        // Read while the dialog is up: top-bar button 4 is drawn pressed, and it is released once
        // the dialog ends.
        held = g_topBarButtons[4];
        d.PressEscape();
    });
    EXPECT_EQ(held, 1);
    EXPECT_EQ(g_topBarButtons[4], 0);
    EXPECT_EQ(g_docModified, 1);
    EXPECT_FALSE(session_->doc->IsModified());
    EXPECT_EQ(dialogs, std::vector<UINT>{IDD_PREFERENCES});
    g_docModified = 0;
}

// "Free audio device when stopped" turns the preview note off before the
// dialog; leaving it set closes the device while nothing plays, clearing it
// opens the device again.
TEST_F(PreferencesTest, LeavingItOpensOrClosesTheDeviceByTheFreeDeviceBox) {
    // The preview-only flag is set so the second run can show that the opener clears it as well.
    g_previewOnly = 1;
    ASSERT_TRUE(OpenAudioDevice());
    Run([&](CPreferencesDlg& d) {
        d.ClickButton(IDC_PREF_FREE_DEVICE);
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(g_freeAudioDevWhenStopped, 1u);
    EXPECT_EQ(g_deviceOpen, 0);
    // With the free-device box set and nothing playing, Close leaves one close in the trace and
    // the device shut.
    EXPECT_EQ(trace, std::vector<std::string>{"CloseAudioDevice"});
    EXPECT_EQ(g_previewNote, 1u);

    int previewShown = -1;
    trace.clear();
    Run([&](CPreferencesDlg& d) {
        previewShown = int(d.IsDlgButtonChecked(IDC_PREF_PREVIEW_NOTE));
        d.ClickButton(IDC_PREF_FREE_DEVICE);
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(previewShown, 0);
    EXPECT_EQ(g_previewNote, 0u);
    EXPECT_EQ(g_previewOnly, 0);
    EXPECT_EQ(g_freeAudioDevWhenStopped, 0u);
    EXPECT_EQ(g_deviceOpen, 1);
    EXPECT_EQ(trace, std::vector<std::string>{"OpenAudioDevice"});
}

TEST_F(PreferencesTest, HelpOpensThePreferencesPage) {
    std::vector<uintptr_t> contexts;
    SetHelpOpener([&](const std::string&, UINT, uintptr_t data) { contexts.push_back(data); });
    // Reset to 0 after the dialog, so TearDown starts with the device marked closed.
    g_deviceOpen = 1;
    Run([](CPreferencesDlg& d) {
        d.ClickButton(IDC_PREF_HELP);
        d.PressEscape();
    });
    g_deviceOpen = 0;
    EXPECT_EQ(contexts, std::vector<uintptr_t>{uintptr_t(kHelpPreferences)});
}

// The settings a box of the dialog may change, by name: a box acts at once
// when one of them changes while the dialog is open.
using Settings = std::vector<std::pair<std::string, int64_t>>;
// Takes a snapshot of the twelve settings in a fixed order, each one widened to int64_t.
Settings BoxSettings() {
    Settings now;
    auto add = [&](const char* name, auto& value) { now.push_back({name, int64_t(value.load())}); };
    add("test signal", g_testSignal);
    add("sound module mode", g_soundModuleModePending);
    add("bass & treble EQ", g_bassTrebleEq);
    add("treble limiter", g_trebleLimiter);
    add("tracker keys", g_trackerStyle);
    add("follow song", g_followSong);
    add("mark beats", g_markBeats);
    add("free audio device", g_freeAudioDevWhenStopped);
    add("store instruments", g_storeAutomatically);
    add("save changes", g_saveChanges);
    add("preview note", g_previewNote);
    add("set instruments", g_setInstruments);
    return now;
}
// Reads the settings back by position with s.at(i++), so this list must stay in the same order as
// BoxSettings, and a shorter snapshot throws. The decltype converts each value back to its
// setting's own type. BuildNoteKeyMap runs last so the key map follows the restored tracker style.
void SetBoxSettings(const Settings& s) {
    size_t i = 0;
    auto set = [&](auto& value) { value = decltype(value.load())(s.at(i++).second); };
    set(g_testSignal);
    set(g_soundModuleModePending);
    set(g_bassTrebleEq);
    set(g_trebleLimiter);
    set(g_trackerStyle);
    set(g_followSong);
    set(g_markBeats);
    set(g_freeAudioDevWhenStopped);
    set(g_storeAutomatically);
    set(g_saveChanges);
    set(g_previewNote);
    set(g_setInstruments);
    BuildNoteKeyMap();
}

// The help page tells which boxes act at once and which Escape leaves as
// they were; each box is tried on the open dialog to find out. Changed, a
// box that acts at once changes a setting while the dialog is still open,
// and Escape ends the dialog with the settings as "Close" leaves them (it
// takes back nothing); any other box changes no setting while the dialog is
// open, and after Escape every setting is as it was before the dialog. The
// page lists the first kind by caption, in the dialog's order, and counts
// the second.
TEST_F(PreferencesTest, TheHelpPageSaysWhichBoxesEscapeLeavesAsTheyWere) {
    using namespace help_page;
    // Walks every control of the dialog's resource. The caption of the IDOK control is kept for
    // the sentence. Each check box is tried twice from the same starting settings, once ended with
    // Escape and once with Close.
    const DialogResource* res = FindDialogResource(IDD_PREFERENCES);
    ASSERT_NE(res, nullptr);
    std::string close;
    std::vector<std::string> atOnce;
    size_t plain = 0;
    const Settings before = BoxSettings();
    for (const ControlResource& c : res->controls) {
        if (c.id == IDOK) close = '"' + Caption(c.text) + '"';
        if (c.kind != ControlKind::CheckBox) continue;
        const std::string caption = '"' + Caption(c.text) + '"';
        SCOPED_TRACE(caption);
        std::map<int, Settings> open, after;
        // Escape runs first. The maps are keyed by how the dialog ended, so the two runs can be
        // compared afterwards.
        for (int end : {IDCANCEL, IDOK}) {
            SetBoxSettings(before);
            // Two answers are queued in case a box raises a restart message after the dialog.
            answers = {IDOK, IDOK};  // a restart message after the dialog
            Run([&](CPreferencesDlg& d) {
                EXPECT_TRUE(Enabled(d, c.id));
                d.ClickButton(c.id);
                open[end] = BoxSettings();
                end == IDOK ? d.ClickButton(IDOK) : d.PressEscape();
            });
            after[end] = BoxSettings();
        }
        // Restores the settings after each box, so the next box and TearDown start from the same
        // baseline.
        SetBoxSettings(before);
        // A box counts as acting at once when the snapshot taken with the dialog still open
        // differs from the baseline on the Escape run.
        if (open[IDCANCEL] != before) {
            atOnce.push_back(caption);
            EXPECT_EQ(after[IDCANCEL], after[IDOK]) << "Escape took back what the box did at once";
        } else {
            ++plain;
            EXPECT_EQ(open[IDOK], before) << "the box acted at once on one try and not on the other";
            EXPECT_EQ(after[IDCANCEL], before) << "Escape did not leave the settings as they were";
        }
    }
    // The sentence names at least one box by caption, so an empty list fails here, before the page
    // is searched.
    ASSERT_FALSE(atOnce.empty());
    const std::string says = "the boxes " + Listed(atOnce) +
                             " act the moment you change them, and Esc does not take them back. The " +
                             NumberWord(plain) + " other boxes take effect when you press " + close +
                             "; Esc leaves them as they were.";
    // The page is reduced to plain text, and the whole sentence must appear in it word for word.
    const std::string text = PlainText(ReadPage("preferences.htm"));
    ASSERT_FALSE(text.empty()) << "preferences.htm is missing";
    EXPECT_NE(text.find(says), std::string::npos) << "preferences.htm does not say: " << says;
}
