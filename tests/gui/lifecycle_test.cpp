// Start and end of the application: the order of the steps, the first and a
// later start, the command line, the default song present and absent.
#include <wx/window.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/gui/gui_fixture.h"

#include "host/preferences_dlg.h"
#include "platform/audio/test_audio_backend.h"
#include "res/resource_ids.h"
#include "shared/file_replacement.h"

namespace {

class LifecycleTest : public GuiTest {
protected:
    // Runs the start of the program with args; returns InitInstance's result.
    bool Start(TracingApp& app, std::vector<std::string> args = {"morvelcanopy"}) {
        app.SetProfilePath(ProfilePath());
        app.SetCommandLine(std::move(args));
        if (!app.InitApplication()) return false;
        return app.InitInstance();
    }
    // Quits as Exit does, then the framework's end.
    int Quit(TracingApp& app) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd)) frame->ExecuteCommand(ID_APP_EXIT);
        PumpMessages(20);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        return app.ExitInstance();
    }
    std::string Title(TracingApp& app) { return app.m_pMainWnd ? app.m_pMainWnd->GetWindowText() : ""; }
    // Frees the windows a start allocates, before the next start of one test.
    static void DeleteStartWindows() {
        for (CDialog** d : {reinterpret_cast<CDialog**>(&g_pSplashWnd), reinterpret_cast<CDialog**>(&g_pScopeDlg),
                            reinterpret_cast<CDialog**>(&g_pAutomationDlg)}) {
            delete *d;
            *d = nullptr;
        }
    }
    int StoredInt(const std::string& section, const std::string& name) {
        CWinApp reader;
        reader.SetProfilePath(ProfilePath());
        return reader.GetProfileInt(section, name, -12345);
    }
};

}  // namespace

TEST_F(LifecycleTest, FirstStartRunsEveryStepInOrder) {
    std::vector<std::string> splashDuringBox;
    onBox = [&](const std::string&) { splashDuringBox.push_back(g_pSplashWnd && g_pSplashWnd->IsWindow() ? "splash" : "-"); };
    TracingApp app(trace);
    ASSERT_TRUE(Start(app));
    const std::vector<std::string> start = {
        "EnumerateAudioDevices", "EnumerateMidiDevices", "LoadSettings", "BuildEngineTables", "OpenMidiIn",
        "OpenMidiOut",           "read _default_.mcs",   "timeBeginPeriod 1", "priority high", "CreateRenderThreads",
        "OpenAudioDevice",       "help 9"};
    EXPECT_EQ(trace, start);
    // The default song is missing: one report, under the splash, then an
    // empty song at tempo 120 with 64-row patterns.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Failed to open document \"_default_.mcs\"", 0), 0u) << boxes[0].text;
    EXPECT_EQ(splashDuringBox, std::vector<std::string>{"splash"});
    EXPECT_EQ(uint32_t(g_tempo), 120u);
    EXPECT_EQ(uint32_t(g_patternLength), 64u);
    EXPECT_EQ(uint32_t(g_stepsPerBeat), 4u);
    EXPECT_EQ(Title(app), "MorvelCanopy I - Untitled");
    EXPECT_TRUE(app.m_pMainWnd->IsWindowVisible());
    EXPECT_FALSE(g_pSplashWnd->IsWindow());
    EXPECT_TRUE(g_pValueTip->IsWindow());
    EXPECT_FALSE(g_pValueTip->IsWindowVisible());
    EXPECT_EQ(g_hMainWnd, app.m_pMainWnd);
    EXPECT_EQ(g_startingUp, 0);
    EXPECT_EQ(g_firstNewDone, 1);
    EXPECT_EQ(int32_t(g_firstRun), 0);

    trace.clear();
    Quit(app);
    const std::vector<std::string> end = {"priority normal", "CloseAudioDevice",  "CloseMidiIn", "CloseMidiOut",
                                          "CloseAudioBackend", "timeEndPeriod 1", "help quit"};
    EXPECT_EQ(trace, end);
    EXPECT_EQ(g_engineReset, kResetStop);  // the close requested a stop
    EXPECT_EQ(StoredInt("Miscellaneous", "First Run"), 0);
    EXPECT_EQ(StoredInt("Windows", "MainWin X"), int(g_windowLeft));
}

TEST_F(LifecycleTest, LaterStartWithFreeDeviceModeOpensNoHelpAndNoDevice) {
    {
        CWinApp writer;
        writer.SetProfilePath(ProfilePath());
        writer.WriteProfileInt("Miscellaneous", "First Run", 0);
        writer.WriteProfileInt("Internal sequencer", "Free audiodev when stopped", 1);
        writer.WriteProfileInt("Windows", "Scope", 1);  // the oscilloscope's shell opens
        writer.FlushProfile();
    }
    songFiles["_default_.mcs"] = DocIoResult::Ok;
    TracingApp app(trace);
    ASSERT_TRUE(Start(app));
    EXPECT_EQ(StepAt("help 9"), -1);
    EXPECT_EQ(StepAt("OpenAudioDevice"), -1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(g_pScopeDlg->IsWindow());
    Quit(app);
    EXPECT_FALSE(g_pScopeDlg->IsWindow());  // the document's close took it
    EXPECT_EQ(StoredInt("Windows", "Scope"), 1);
}

TEST_F(LifecycleTest, DefaultSongPresentIsTheNewSongAndOnlyAtStart) {
    songFiles["_default_.mcs"] = DocIoResult::Ok;
    TracingApp app(trace);
    ASSERT_TRUE(Start(app));
    EXPECT_TRUE(boxes.empty());
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CDocument* doc = frame->GetActiveDocument();
    EXPECT_EQ(doc->GetTitle(), "Untitled");  // saving it asks for a name
    EXPECT_EQ(doc->GetPathName(), "");
    // A later File New asks with the dialog and never reads the default song.
    dialogScripts.push_back([](CDialog& d) { d.PressEscape(); });
    trace.clear();
    frame->ExecuteCommand(ID_FILE_NEW);
    EXPECT_EQ(dialogs, std::vector<UINT>{180});
    EXPECT_EQ(StepAt("read _default_.mcs"), -1);
    Quit(app);
}

TEST_F(LifecycleTest, SongOnTheCommandLineOpensInsteadOfTheDefaultSong) {
    songFiles["/songs/demo.mcs"] = DocIoResult::Ok;
    TracingApp app(trace);
    ASSERT_TRUE(Start(app, {"morvelcanopy", "/songs/demo.mcs"}));
    EXPECT_NE(StepAt("read /songs/demo.mcs"), -1);
    EXPECT_EQ(StepAt("read _default_.mcs"), -1);
    EXPECT_EQ(Title(app), "MorvelCanopy I - demo.mcs");
    EXPECT_EQ(g_firstNewDone, 1);
    // The recent-file list has it.
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    auto menu = frame->GetMenuState(0);
    bool listed = false;
    for (auto& item : menu) listed |= item.id == ID_FILE_MRU_FILE1 && item.text == "&1 /songs/demo.mcs" && item.enabled;
    EXPECT_TRUE(listed);
    dialogScripts.push_back([](CDialog& d) { d.PressEscape(); });
    frame->ExecuteCommand(ID_FILE_NEW);
    EXPECT_EQ(dialogs, std::vector<UINT>{180});
    Quit(app);
    CWinApp reader;
    reader.SetProfilePath(ProfilePath());
    EXPECT_EQ(reader.GetProfileString("Recent File List", "File1"), "/songs/demo.mcs");
}

// The recent-file list holds full paths: a song named relative to the start
// folder is listed once whichever way it is opened again, and an entry that
// an earlier version stored relative is taken as lying in the start folder.
TEST_F(LifecycleTest, RecentFilesAreListedAndStoredWithTheirFullPath) {
    const std::string here = std::filesystem::current_path().string();
    const std::string demo = here + "/demo.mcs";
    for (const std::string& path : {std::string("demo.mcs"), demo, std::string("/songs/other.mcs")})
        songFiles[path] = DocIoResult::Ok;
    {
        CWinApp writer;
        writer.SetProfilePath(ProfilePath());
        writer.WriteProfileString("Recent File List", "File1", "old.mcs");
        writer.WriteProfileString("Recent File List", "File2", "./sub/../demo.mcs");
        writer.FlushProfile();
    }
    TracingApp app(trace);
    ASSERT_TRUE(Start(app, {"morvelcanopy", "demo.mcs"}));
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetActiveDocument()->GetPathName(), demo);
    ASSERT_NE(app.OpenDocumentFile("/songs/other.mcs"), nullptr);
    ASSERT_NE(app.OpenDocumentFile(demo), nullptr);
    const std::vector<std::string> listed = {demo, "/songs/other.mcs", here + "/old.mcs"};
    EXPECT_EQ(app.GetRecentFileList()->Entries(), listed);
    std::vector<std::string> rows;
    for (auto& item : frame->GetMenuState(0))
        if (item.id >= ID_FILE_MRU_FILE1 && item.id <= ID_FILE_MRU_LAST) rows.push_back(item.text);
    // Files of the current folder are named without it.
    EXPECT_EQ(rows, (std::vector<std::string>{"&1 demo.mcs", "&2 " + listed[1], "&3 old.mcs"}));
    Quit(app);
    CWinApp reader;
    reader.SetProfilePath(ProfilePath());
    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(reader.GetProfileString("Recent File List", "File" + std::to_string(i + 1)), listed[i]);
    EXPECT_EQ(reader.GetProfileString("Recent File List", "File4"), "");
}

TEST_F(LifecycleTest, RefusedSongOnTheCommandLineEndsTheStartWithSettingsWritten) {
    struct Case {
        std::string file;
        DocIoResult read;
        std::string box;
    } cases[] = {
        {"/songs/broken.mcs", DocIoResult::FailedReported, "Unsupported song format or invalid file!"},
        {"/songs/piano.mci", DocIoResult::Ok,
         "You cannot load instrument files directly into Morvel Canopy!\nUse the 'load' option in the Sounds menu "
         "after creating a new song!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.clear();
        std::filesystem::remove(ProfilePath());
        g_startingUp = 1;
        g_firstNewDone = 0;
        songFiles[c.file] = c.read;
        bool splashOpenAtBox = true;
        onBox = [&](const std::string&) { splashOpenAtBox = g_pSplashWnd->IsWindow(); };
        {
            TracingApp app(trace);
            EXPECT_FALSE(Start(app, {"morvelcanopy", c.file}));
            ASSERT_EQ(boxes.size(), 1u);  // the reader's or the document's report, and no other
            EXPECT_EQ(boxes[0].text, c.box);
            if (c.file.ends_with(".mci")) {
                EXPECT_FALSE(splashOpenAtBox);
            }
            EXPECT_EQ(app.m_pMainWnd, nullptr);
            EXPECT_NE(app.ExitInstance(), -1);
        }
        EXPECT_EQ(StoredInt("Audio playback and MIDI settings", "Polyphony"), 5);
        EXPECT_EQ(StoredInt("MIDI Controllers", "MCC35"), 0);
        onBox = nullptr;
        DeleteStartWindows();
    }
}

TEST_F(LifecycleTest, StartUpWarningsAreShownAndTheStartGoesOn) {
    songFiles["_default_.mcs"] = DocIoResult::Ok;
    timerResult = TIMERR_NOCANDO;
    priorityResult = false;
    threadsResult = false;
    TracingApp app(trace);
    ASSERT_TRUE(Start(app));
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Warning! Timer resolution is out of range!");
    EXPECT_EQ(boxes[1].text, "Warning! Priorityclass set failed!");
    EXPECT_EQ(boxes[2].text, "Warning!!! Low memory or Windows resources!");
    EXPECT_EQ(g_threadsAvailable, 0);
    Quit(app);
}

// A capture still open as the program ends gets its header and takes its
// path's place; any other file still being written (an export the quit came
// in the middle of) is given up after it, leaving no temporary and the file
// there before as it was.
TEST_F(LifecycleTest, ACaptureStillOpenAtTheEndIsFinishedAndAnyOtherUnfinishedFileGivenUp) {
    TracingApp app(trace);
    ASSERT_TRUE(Start(app));
    const std::string exported = (dir_ / "export-at-exit.wav").string();
    std::ofstream(exported, std::ios::binary) << "an older take";
    FileReplacement unfinished;
    ASSERT_TRUE(unfinished.Open(exported, nullptr));
    unfinished.File()->Write("RIFF", 4);
    const auto temporaries = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                found.push_back(entry.path().filename().string());
        return found;
    };
    ASSERT_EQ(temporaries().size(), 1u);
    const std::string path = (dir_ / "open-at-exit.wav").string();
    filePicks.push_back(path);
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_CAPTURE_OUTPUT));
    ASSERT_EQ(g_captureOn, 1u);
    // Audio waiting in the staging buffer, as a render path leaves it.
    g_captureArmed = 1;
    for (uint32_t i = 0; i < 4000; ++i) g_captureBuffer[i] = uint8_t(i);
    g_captureFill = 4000;
    g_captureTotal = 4000;
    boxes.clear();
    Quit(app);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(g_captureOn, 0u);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 44u + 4000);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, 4036);
    EXPECT_EQ(bytes[40] | bytes[41] << 8 | bytes[42] << 16 | bytes[43] << 24, 4000);
    EXPECT_EQ(bytes[44 + 3999], uint8_t(3999));
    EXPECT_EQ(temporaries(), std::vector<std::string>{}) << "a file being written was left beside its path";
    std::ifstream older(exported, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(older)), {}), "an older take");
}

// Each entry of the output device list, chosen in Preferences with a response
// time, is the one Preferences shows after the next start, with that response
// time: the two kinds of entry of one output have names of their own, so the
// stored name finds its entry again. (The device stays closed: what an open
// makes of the response time is the device code's.)
TEST_F(LifecycleTest, AChosenOutputDeviceAndItsResponseTimeComeBackAtTheNextStart) {
    // One output with a short name and one whose name waveOut-style entries
    // cut to 31 characters.
    const std::string longName = "HDA Intel PCH: ALC892 Analog (hw:0,0)";
    auto start = [&](TracingApp& app) {
        std::vector<AudioOutputInfo> outputs(2);
        outputs[0].name = "system";
        outputs[1].name = longName;
        InstallAudioBackend(std::make_unique<TestAudioBackend>(outputs));
        GetAppServices().enumerateAudioDevices = [] { EnumerateAudioDevices(); };
        return Start(app);
    };
    struct Case {
        int entry;
        const char* name;
        const char* kind;
        int slider;  // -1 leaves the slider at the new device's maximum
        int32_t kept;
        const char* playAhead;
    };
    const Case cases[] = {
        {0, "Microsoft Wave Mapper", "MME", 2048, 2048, "46 ms"},
        {1, "system", "MME", -1, 11025, "250 ms"},
        {2, "HDA Intel PCH: ALC892 Analog (h", "MME", 4410, 4410, "100 ms"},
        {3, "Primary Sound Driver", "DirectX", 9, 9, "15 ms"},
        {4, "system (DirectX)", "DirectX", -1, 23, "250 ms"},
        {4, "system (DirectX)", "DirectX", 3, 3, "5 ms"},
        {5, "HDA Intel PCH: ALC892 Analog (hw:0,0) (DirectX)", "DirectX", 17, 17, "70 ms"},
    };
    songFiles["_default_.mcs"] = DocIoResult::Ok;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TracingApp app(trace);
            ASSERT_TRUE(start(app));
            ASSERT_EQ(g_deviceCount, 6);
            EXPECT_EQ(g_deviceNames[c.entry], c.name);
            // Another entry first, so that the choice below is a change.
            g_waveOutDevice = c.entry == 1 ? 2 : 1;
            dialogScripts.push_back([&](CDialog& d) {
                d.ChooseComboItem(IDC_PREF_AUDIO_DRIVER, c.entry);
                if (c.slider >= 0) d.MoveSlider(IDC_PREF_RESPONSE, c.slider);
                EXPECT_EQ(d.GetDlgItemText(IDC_PREF_DEVICE_TYPE), c.kind);
                d.ClickButton(IDOK);
            });
            auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->ExecuteCommand(ID_OPTIONS_PREFERENCES));
            EXPECT_EQ(g_waveOutDevice.load(), c.entry);
            Quit(app);
        }
        DeleteStartWindows();
        // What a later start finds, whatever the last run left behind.
        g_waveOutDevice = 0;
        g_responseTime = 0;
        g_startingUp = 1;
        g_firstNewDone = 0;
        {
            TracingApp app(trace);
            ASSERT_TRUE(start(app));
            EXPECT_EQ(g_waveOutDevice.load(), c.entry);
            EXPECT_EQ(g_responseTime.load(), c.kept);
            dialogScripts.push_back([&](CDialog& d) {
                auto& prefs = static_cast<CPreferencesDlg&>(d);
                EXPECT_EQ(prefs.m_audioDriver.GetCurSel(), c.entry);
                EXPECT_EQ(prefs.m_audioDriver.GetLBText(c.entry), c.name);
                EXPECT_EQ(d.GetDlgItemText(IDC_PREF_DEVICE_TYPE), c.kind);
                EXPECT_EQ(prefs.m_responseTime.GetPos(), c.kept);
                EXPECT_EQ(d.GetDlgItemText(IDC_PREF_PLAY_AHEAD), c.playAhead);
                d.PressEscape();
            });
            auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->ExecuteCommand(ID_OPTIONS_PREFERENCES));
            Quit(app);
        }
        DeleteStartWindows();
        g_startingUp = 1;
        g_firstNewDone = 0;
    }
    EXPECT_TRUE(boxes.empty());
    g_deviceCount = 0;
}

namespace {

// Tells on its error output what its exit work did.
class ReportingApp : public TracingApp {
public:
    explicit ReportingApp(std::vector<std::string>& trace) : TracingApp(trace), trace_(trace) {}
    int ExitInstance() override {
        trace_.clear();
        const int rc = TracingApp::ExitInstance();
        std::string steps;
        for (const std::string& s : trace_) steps += (steps.empty() ? "" : ", ") + s;
        std::fprintf(stderr, "exit work: %s.\n", steps.c_str());
        return rc;
    }

private:
    std::vector<std::string>& trace_;
};

}  // namespace

// The main window goes while a loop runs inside the message loop (here a
// modal dialog's, which the quit came through): the message loop could end
// only after that one, which need not ever end, and the code under it would
// return into windows that are gone. The program ends at once instead, after
// the whole exit work, with the application's exit code.
using LifecycleDeathTest = LifecycleTest;

TEST_F(LifecycleDeathTest, AQuitFromALoopInsideTheMessageLoopEndsTheProgramAfterItsExitWork) {
    // The program runs in a process started afresh, with a connection of its
    // own to the display.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    songFiles["_default_.mcs"] = DocIoResult::Ok;
    auto runAndQuitFromADialog = [this] {
        ReportingApp app(trace);
        if (!Start(app)) std::_Exit(90);
        app.m_exitCode = 3;
        SetModalDialogHandler(nullptr);  // the dialog runs its own loop
        AfxCallAfter([&app] {
            CDialog box(IDD_STEPS_PER_BEAT, nullptr);
            AfxCallAfter([&app, &box] {
                if (auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd)) frame->ExecuteCommand(ID_APP_EXIT);
                box.EndDialog(IDCANCEL);
            });
            box.DoModal();
            std::fprintf(stderr, "the program ran on after its main window went\n");
            std::_Exit(91);
        });
        app.Run();
        std::_Exit(92);
    };
    EXPECT_EXIT(runAndQuitFromADialog(), ::testing::ExitedWithCode(3),
                "exit work: priority normal, CloseAudioDevice, CloseMidiIn, CloseMidiOut, CloseAudioBackend, "
                "timeEndPeriod 1, help quit\\.");
}

// An error that reaches the message loop (an exception out of a handler) is
// told on the error output, with its text, and ends the program as a Quit
// does without its question (the changed song is not saved), with exit status
// kExitAfterError after the whole exit work: thrown in a handler the toolkit
// dispatches (a window's event), in a call after, and in a loop inside the
// message loop (a modal dialog's).
TEST_F(LifecycleDeathTest, AnErrorThatReachesTheMessageLoopEndsTheProgramAfterItsExitWork) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    songFiles["_default_.mcs"] = DocIoResult::Ok;
    enum class From { WindowEvent, CallAfter, ModalDialog };
    auto runAndThrow = [this](From from) {
        ReportingApp app(trace);
        if (!Start(app)) std::_Exit(90);
        auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
        if (!frame || !frame->GetActiveDocument()) std::_Exit(95);
        frame->GetActiveDocument()->SetModifiedFlag(true);  // a Quit would ask whether to save it
        onBox = [](const std::string& text) {
            std::fprintf(stderr, "asked: %s\n", text.c_str());
            std::_Exit(94);
        };
        SetModalDialogHandler(nullptr);  // the dialog runs its own loop
        AfxCallAfter([from, frame] {
            if (from == From::CallAfter) throw std::runtime_error("a planted error");
            if (from == From::WindowEvent) {
                auto* window = static_cast<wxWindow*>(frame->GetSafeHwnd());
                window->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { throw std::runtime_error("a planted error"); }, 4711);
                wxCommandEvent press(wxEVT_BUTTON, 4711);
                window->HandleWindowEvent(press);
                return;
            }
            CDialog box(IDD_STEPS_PER_BEAT, nullptr);
            AfxCallAfter([] { throw std::runtime_error("a planted error"); });
            box.DoModal();
            std::fprintf(stderr, "the program ran on after its main window went\n");
            std::_Exit(91);
        });
        const int rc = app.Run();
        std::_Exit(rc);
    };
    for (const From from : {From::WindowEvent, From::CallAfter, From::ModalDialog}) {
        SCOPED_TRACE(from == From::WindowEvent ? "a window's event" : from == From::CallAfter ? "a call after" : "a modal dialog");
        EXPECT_EXIT(runAndThrow(from), ::testing::ExitedWithCode(kExitAfterError),
                    "an unexpected error ends the program: a planted error\n.*"
                    "exit work: priority normal, CloseAudioDevice, CloseMidiIn, CloseMidiOut, CloseAudioBackend, "
                    "timeEndPeriod 1, help quit\\.");
    }
}

// Asked to end while it starts (as a signal to end asks, here while it lists
// its audio devices, before it has read its settings), the program ends once
// the start is over, as a Quit does, after the whole exit work: the settings
// it read are written back, never the defaults over them.
TEST_F(LifecycleDeathTest, AnEndAskedForWhileItStartsComesOnceTheStartIsOver) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    songFiles["_default_.mcs"] = DocIoResult::Ok;
    {
        CWinApp writer;
        writer.SetProfilePath(ProfilePath());
        writer.WriteProfileInt("Miscellaneous", "First Run", 0);
        writer.WriteProfileInt("Internal sequencer", "Follow song position", 0);
        writer.WriteProfileInt("Internal sequencer", "Tracker style", 1);
        writer.FlushProfile();
    }
    auto runAndEnd = [this] {
        ReportingApp app(trace);
        GetAppServices().enumerateAudioDevices = [this, &app] {
            trace.push_back("EnumerateAudioDevices");
            app.EndWithoutQuestions(0);
        };
        if (!Start(app)) std::_Exit(90);
        if (!app.m_pMainWnd) std::_Exit(95);
        std::fprintf(stderr, "started\n");
        const int rc = app.Run();
        std::fprintf(stderr, "stored: %d %d\n", StoredInt("Internal sequencer", "Follow song position"),
                     StoredInt("Internal sequencer", "Tracker style"));
        std::_Exit(rc);
    };
    EXPECT_EXIT(runAndEnd(), ::testing::ExitedWithCode(0),
                "started\n.*exit work: priority normal, CloseAudioDevice, CloseMidiIn, CloseMidiOut, "
                "CloseAudioBackend, timeEndPeriod 1, help quit\\.\nstored: 0 1\n");
}
