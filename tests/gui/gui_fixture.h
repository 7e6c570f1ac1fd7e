// Shared set-up of the windowed tests: scripted message boxes, dialogs and
// file dialogs, a song file layer that serves made-up files, the application
// services traced, and the program's globals back at their start values.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/synth_doc.h"
#include "host/audio_device.h"
#include "host/render_paths.h"
#include "host/synth_app.h"
#include "platform/window/dialog.h"
#include "platform/window/framework.h"
#include "platform/window/services.h"
#include "shared/app_settings.h"
#include "shared/automation.h"
#include "shared/settings.h"
#include "shared/song.h"
#include "shared/editor.h"
#include "shared/song_info.h"
#include "shared/transport.h"
#include "tests/run_id.h"
#include "ui/main_frame.h"
#include "ui/synth_view.h"
#include "ui/tool_windows.h"
#include "ui/view_globals.h"

// A message box as the scripted handler received it: its text and the type flags it was asked
// with, kept in order in `boxes`.
struct Box {
    std::string text;
    unsigned type;
};

// Each test gets its own folder, handlers answered from queues the test fills before it acts, the
// application services traced by name, and the globals reset; TearDown puts back handlers that
// fail the test on any box or dialog.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A death test's statement runs in a process of its own, started by
        // the test's process, that sets up afresh and ends with the program's
        // exit, never reaching TearDown: it takes the folder of the test's
        // process, which that process's TearDown removes.
        const pid_t owner = GTEST_FLAG_GET(internal_run_death_test).empty() ? ::getpid() : ::getppid();
        // The name joins the run name for the owning process with the test's name, so a death
        // test's child, passing its parent's id, lands on the same folder as the parent.
        dir_ = std::filesystem::temp_directory_path() /
               (RunName("gui", owner) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Cleared before it is made, so files left under the same name do not carry into this
        // test.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Every box is recorded, then `onBox` sees its text before it is answered; with `answers`
        // used up a yes/no/cancel box gets IDNO and any other IDOK, so an MB_YESNOCANCEL box with
        // an empty queue returns IDNO.
        SetMessageBoxHandler([this](const std::string& text, unsigned type, unsigned) {
            boxes.push_back({text, type});
            if (onBox) onBox(text);
            if (answers.empty()) return (type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : IDOK;
            int a = answers.front();
            answers.pop_front();
            return a;
        });
        // Each modal dialog takes the next script in order; with none left it counts as a failure
        // and is dismissed with Escape.
        SetModalDialogHandler([this](CDialog& dlg) {
            dialogs.push_back(dlg.GetTemplateId());
            if (dialogScripts.empty()) {
                ADD_FAILURE() << "unexpected dialog " << dlg.GetTemplateId();
                dlg.PressEscape();
                return;
            }
            auto script = dialogScripts.front();
            dialogScripts.pop_front();
            script(dlg);
        });
        // Each file dialog returns the next queued path, or an empty string once the queue is
        // empty.
        SetFileDialogHandler([this](const CFileDialog&) {
            if (filePicks.empty()) return std::string();
            std::string p = filePicks.front();
            filePicks.pop_front();
            return p;
        });
        // HELP_QUIT is traced as "help quit", anything else as "help" and the data, so a context
        // of 42 shows as "help 42".
        SetHelpOpener([this](const std::string&, UINT cmd, uintptr_t data) {
            trace.push_back(cmd == HELP_QUIT ? "help quit" : "help " + std::to_string(data));
        });
        // The read is traced before the lookup; a path missing from `songFiles` is NotFound, and
        // FailedReported also raises the program's message box, which goes through the handler
        // above into `boxes`.
        GetSongFileIo().read = [this](const std::string& path) {
            trace.push_back("read " + path);
            auto it = songFiles.find(path);
            if (it == songFiles.end()) return DocIoResult::NotFound;
            if (it->second == DocIoResult::FailedReported) AfxMessageBox("Unsupported song format or invalid file!");
            return it->second;
        };
        // Writes are traced and always succeed.
        GetSongFileIo().write = [this](const std::string& path) {
            trace.push_back("write " + path);
            return DocIoResult::Ok;
        };
        AppServices& s = GetAppServices();
        s.enumerateAudioDevices = [this] { trace.push_back("EnumerateAudioDevices"); };
        s.enumerateMidiDevices = [this] { trace.push_back("EnumerateMidiDevices"); };
        s.buildEngineTables = [this] { trace.push_back("BuildEngineTables"); };
        s.openMidiIn = [this] { trace.push_back("OpenMidiIn"); return false; };
        s.openMidiOut = [this] { trace.push_back("OpenMidiOut"); return false; };
        s.closeMidiIn = [this] { trace.push_back("CloseMidiIn"); };
        s.closeMidiOut = [this] { trace.push_back("CloseMidiOut"); };
        // These lambdas read `timerResult`, `priorityResult` and `threadsResult` when called, not
        // when set up, so a test may change those fields after SetUp.
        s.timeBeginPeriod = [this](UINT ms) { trace.push_back("timeBeginPeriod " + std::to_string(ms)); return timerResult; };
        s.timeEndPeriod = [this](UINT ms) { trace.push_back("timeEndPeriod " + std::to_string(ms)); return 0u; };
        s.setPriorityClass = [this](PriorityClass c) {
            trace.push_back(c == PriorityClass::High ? "priority high" : "priority normal");
            return priorityResult;
        };
        s.createRenderThreads = [this] {
            trace.push_back("CreateRenderThreads");
            return threadsResult;
        };
        s.openAudioDevice = [this] { trace.push_back("OpenAudioDevice"); return false; };
        s.closeAudioDevice = [this] { trace.push_back("CloseAudioDevice"); };
        s.closeAudioBackend = [this] { trace.push_back("CloseAudioBackend"); };

        // The program's globals live for the whole process, so each test starts them from the same
        // values.
        g_firstNewDone = 0;
        g_startingUp = 1;
        g_soundModuleMode = 0;
        g_windowLeft = -1;
        g_windowTop = -1;
        g_captureCloseCountdown = 0;
        g_keepOnTop = 0;
        g_scopeOn = 0;
        g_automationOn = 0;
        g_songInfoOnLoad = 0;
        g_showInfoOnOpen = 0;
        g_freeAudioDevWhenStopped = 0;
        g_engineReset = 0;
        g_threadsAvailable = 1;
        g_polyphony = 5;
    }

    void TearDown() override {
        // The main window is destroyed and its messages pumped before the four global windows are
        // deleted; each pointer is then nulled so the next test never sees a freed one.
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        PumpMessages(20);
        for (CDialog* d : std::initializer_list<CDialog*>{g_pSplashWnd, g_pScopeDlg, g_pAutomationDlg, g_pValueTip})
            delete d;
        g_pSplashWnd = nullptr;
        g_pScopeDlg = nullptr;
        g_pAutomationDlg = nullptr;
        g_pValueTip = nullptr;
        PumpMessages(10);
        ResetAppServices();
        SetHelpOpener(nullptr);
        // The old handlers capture this fixture; replacing them makes a box or dialog that comes
        // after the test fail loudly instead of calling into a finished test.
        SetMessageBoxHandler([](const std::string& text, unsigned, unsigned) {
            ADD_FAILURE() << "unexpected message box: " << text;
            return IDOK;
        });
        SetModalDialogHandler([](CDialog& dlg) { ADD_FAILURE() << "unexpected dialog " << dlg.GetTemplateId(); });
        std::filesystem::remove_all(dir_);
    }

    std::string ProfilePath() const { return (dir_ / "settings.ini").string(); }

    // Index of a step in the trace, -1 when absent.
    int StepAt(const std::string& step) const {
        for (size_t i = 0; i < trace.size(); ++i)
            if (trace[i] == step) return int(i);
        return -1;
    }

    // The test's own folder under the system's temporary folder, removed in TearDown.
    std::filesystem::path dir_;
    std::vector<Box> boxes;
    std::deque<int> answers;
    // Called with each box's text before the box is answered, which lets a test act while the box
    // is up.
    std::function<void(const std::string&)> onBox;
    std::vector<UINT> dialogs;
    std::deque<std::function<void(CDialog&)>> dialogScripts;
    std::deque<std::string> filePicks;
    // Path to the result the read stub returns; a path not listed reads as NotFound.
    std::map<std::string, DocIoResult> songFiles;
    std::vector<std::string> trace;
    // What the timeBeginPeriod stub returns; 0 unless a test sets it.
    UINT timerResult = 0;
    bool priorityResult = true;
    bool threadsResult = true;
};

// A frame with its view and document as the start makes them, on a plain
// application object (the default song served as present).
struct Session {
    CWinApp app;
    CFrameWnd* frame = nullptr;
    CView* view = nullptr;
    CDocument* doc = nullptr;
    // Hooks are installed and the profile path set before settings load; File New makes the frame,
    // and when the main window is not a frame, `view` and `doc` stay null.
    Session(const std::string& profile, std::function<CView*()> newView = [] { return new CSynthView; }) {
        InstallUiHooks();
        app.SetProfilePath(profile);
        app.LoadStdProfileSettings(8);
        app.AddDocTemplate(new CSingleDocTemplate(
            128, [] { return new CSynthDoc; }, [] { return new CMainFrame; }, std::move(newView)));
        app.OnFileNew();
        frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
        if (!frame) return;
        view = frame->GetActiveView();
        doc = frame->GetActiveDocument();
        frame->ShowWindow(SW_SHOW);
        PumpMessages(30);
    }
    // The window is destroyed only if still there, and messages are pumped so its teardown runs
    // before the application object goes.
    ~Session() {
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        PumpMessages(10);
    }
};

// A windowed test on the program's session: the default song opened by the
// first File New, which then counts as done.
class SessionTest : public GuiTest {
protected:
    // True when the frame came up with its view and document.
    bool OpenSession(std::function<CView*()> newView = [] { return new CSynthView; }) {
        // The default song is served as present, so the first File New reads it without a box.
        songFiles["_default_.mcs"] = DocIoResult::Ok;
        session_ = std::make_unique<Session>(ProfilePath(), std::move(newView));
        // Set only after the session is made, so that first File New still ran with the flag at 0
        // from SetUp.
        g_firstNewDone = 1;
        return session_->view != nullptr && session_->doc != nullptr;
    }
    void TearDown() override {
        // The session goes before the base TearDown, so its window closes while the test's
        // handlers are still in place.
        session_.reset();
        GuiTest::TearDown();
    }
    std::unique_ptr<Session> session_;
};

// The application with its settings read traced.
class TracingApp : public CSynthApp {
public:
    explicit TracingApp(std::vector<std::string>& trace) : trace_(trace) {}
    void LoadSettings() override {
        trace_.push_back("LoadSettings");
        CSynthApp::LoadSettings();
    }

private:
    // A reference to the test's trace, which must outlive this application.
    std::vector<std::string>& trace_;
};
