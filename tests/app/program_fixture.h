// The real program started as a user starts it, on the test's own virtual
// display and, where the machine has one, a JACK server with the dummy driver
// (tests/jack_server.h);
// xdotool finds its windows and presses its keys, the display's frame buffer
// (Xvfb's -fbdir, named by MC_XVFB_FBDIR) shows what it drew, and what it
// printed on its error output is kept (and shown when a test fails); an
// error, critical message or warning of the toolkit there fails the test.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/jack_server.h"
#include "tests/run_id.h"
#include "tests/xvfb_screen.h"
#include "tests/app/window_search.h"

namespace fs = std::filesystem;


inline std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Visible windows whose title is exactly text (message boxes carry the
// application's title alone).
inline std::string FindWindow(const std::string& titleRegex) {
    const std::vector<std::string> ids = window_search::Search({titleRegex, true});
    return ids.empty() ? "" : ids.front();
}

// The program's menu popups that show (the toolkit names them after the
// program).
inline std::vector<std::string> MenuPopups() { return window_search::Search({"^morvelcanopy$", true, 1}); }

// A window's place and size on the display, as xdotool tells them (all 0 for
// a window it does not know).
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

inline WindowGeometry GeometryOf(const std::string& window) {
    WindowGeometry g;
    std::istringstream in(Shell("xdotool getwindowgeometry --shell " + window + " 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.width = value;
        if (key == "HEIGHT") g.height = value;
    }
    return g;
}

// What a program that is still running is doing: the titles of the windows
// it shows, then each thread's name, state and the kernel wait it is in, and
// each thread's stack.
inline std::string DescribeRunningProgram(pid_t pid) {
    auto firstLine = [](const fs::path& file) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    };
    std::string out = "--- the program (" + std::to_string(pid) + ") still ran; its windows:\n";
    out += Shell("for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do "
                 "echo \"  $w: $(xdotool getwindowname $w 2>/dev/null)\"; done") + "\n";
    out += "--- its threads (name, state, kernel wait):\n";
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const std::string stat = firstLine(task.path() / "stat");
        const size_t paren = stat.rfind(')');
        const std::string state = paren != std::string::npos && paren + 2 < stat.size() ? stat.substr(paren + 2, 1) : "?";
        out += "  " + task.path().filename().string() + " " + firstLine(task.path() / "comm") + " " + state + " " +
               firstLine(task.path() / "wchan") + "\n";
    }
    out += Shell("timeout 120 gdb -batch -nx -p " + std::to_string(pid) +
                 " -ex 'set print frame-arguments none' -ex 'thread apply all bt 20' 2>&1 | grep -E '^(Thread|#)'") + "\n";
    return out;
}

// The main window's view fills the frame's client area below the menu bar; on
// a 1280 x 1024 display the frame takes the large layout, whose client area
// is 632 x 492. Areas of the view in its own coordinates, end exclusive.
constexpr int kViewHeight = 492;
struct ViewArea {
    int x0, y0, x1, y1;
};
constexpr ViewArea kLedReadout{481, 4, 541, 21};  // the LED readout of song position and row

// The view's top left corner on the display, given the main window.
inline std::pair<int, int> ViewOrigin(const std::string& main) {
    const WindowGeometry frame = GeometryOf(main);
    return {frame.x, frame.y + frame.height - kViewHeight};
}

inline int ChangedPixels(const ScreenShot& a, const ScreenShot& b, std::pair<int, int> view, ViewArea area) {
    return ChangedPixels(a, b, view.first + area.x0, view.second + area.y0, area.x1 - area.x0, area.y1 - area.y0);
}

// How long a test waits for what the program must do (a window to show, a
// key to take effect, the program to end). A wait ends as soon as that is
// done, so the limit only decides when a program that never does it fails:
// it leaves room for a sanitizer's build on a loaded 2-core machine, where a
// start or an exit can take many times its usual second.
constexpr int kWithin = 60000;

inline bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int t = 0; t < ms; t += 50) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// True once the LED readout of the main window's view moves, as it does
// while the program plays, within ms.
inline bool ReadoutMoves(const std::string& main, int ms) {
    const std::pair<int, int> view = ViewOrigin(main);
    ScreenShot first = ReadScreen();
    if (first.width < view.first + kLedReadout.x1) return false;  // no frame buffer to read
    return WaitFor([&] { return ChangedPixels(first, ReadScreen(), view, kLedReadout) > 0; }, ms);
}

// Runs `start` in a stand-in for a test process, which reports the id that
// `start` gives (a process's or a process group's), then kills the stand-in
// outright, as a time limit kills a test, once `beforeKill` (when given) has
// returned for that id. What the stand-in leaves running comes to this
// process (a subreaper), which can wait for it. 0 when nothing was reported.
inline pid_t FromAKilledTest(const std::function<pid_t()>& start,
                             const std::function<void(pid_t)>& beforeKill = {}) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int report[2];
    if (::pipe(report) != 0) return 0;
    const pid_t test = ::fork();
    if (test < 0) return 0;
    if (test == 0) {
        ::close(report[0]);
        const pid_t id = start();
        if (::write(report[1], &id, sizeof id) != sizeof id) ::_exit(1);
        ::pause();  // until killed
        ::_exit(0);
    }
    ::close(report[1]);
    pid_t id = 0;
    if (::read(report[0], &id, sizeof id) != sizeof id) id = 0;
    ::close(report[0]);
    if (id > 0 && beforeKill) beforeKill(id);
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    return id;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A machine with jackd whose server does not come up says why.
        EXPECT_EQ(jack_.Failure(), "");
        // One folder, also for a case of a table, whose name holds a slash
        // ("Test/Stopped"): a folder inside another would leave that one.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        root_ = fs::temp_directory_path() / (RunName("app") + "-" + test);
        fs::remove_all(root_);
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "work");
    }
    void TearDown() override {
        // A test that failed with the program still running shows what the
        // program was doing: its windows on the display and where each of its
        // threads waited.
        if (pid_ > 0 && HasFailure()) std::fprintf(stderr, "%s", DescribeRunningProgram(pid_).c_str());
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        const std::string complaints = ToolkitComplaints();
        EXPECT_EQ(complaints, "") << "the toolkit logged errors, critical messages or warnings in the program";
        if (HasFailure()) std::fprintf(stderr, "--- the program's error output:\n%s", ErrorOutput().c_str());
        fs::remove_all(root_);
    }

    // Starts the program in `folder` with `args`, and with the environment
    // variables `env` (NAME=VALUE) beside the test's own.
    void Start(const fs::path& folder, std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
        const pid_t test = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // The program ends with the test's process however that ends
            // (killed at its time limit, say): left running, it would hold
            // its clients on a server that is stopping.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != test) ::_exit(127);
            // The signals to end as a user's program has them: a test
            // program started in the background by a shell without job
            // control has SIGINT ignored, which would stay so across exec.
            for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::chdir(folder.c_str());
            std::freopen((root_ / "stderr.txt").c_str(), "a", stderr);
            ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
            // The toolkit's settings (the file chooser's, for one) kept in
            // memory: a test machine has no desktop session whose message bus
            // the settings store (dconf) needs, and it warns at every change
            // it cannot commit.
            ::setenv("GSETTINGS_BACKEND", "memory", 1);
            if (!jack_.Name().empty()) ::setenv("JACK_DEFAULT_SERVER", jack_.Name().c_str(), 1);
            for (std::string& e : env) ::putenv(e.data());
            std::vector<char*> argv{const_cast<char*>(MC_PROGRAM)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(MC_PROGRAM, argv.data());
            ::_exit(127);
        }
    }
    // The main window of a new, untitled song once it shows; empty when it
    // does not within ms.
    static std::string MainWindow(int ms = kWithin) {
        std::string main;
        WaitFor([&] { return !(main = FindWindow("^MorvelCanopy I - Untitled$")).empty(); }, ms);
        return main;
    }
    // The exit status, or -1 when the program is still running after ms.
    int WaitExit(int ms) {
        int status = 0;
        bool ended = WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, ms);
        if (!ended) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Press(const std::string& window, const std::string& keys) {
        Shell("xdotool windowfocus --sync " + window + " key --delay 30 " + keys + " 2>/dev/null");
    }
    // A first start opens the help viewer over the main window; true once it
    // shows, so that it has taken the focus before a test types into the main
    // window.
    static bool FirstRunHelpShown() {
        return WaitFor([] { return !FindWindow("^Morvel Canopy Help - Getting started$").empty(); }, kWithin);
    }
    // Opens a menu with its Alt key, waits until its popup shows, then types
    // `keys` into it (on a slow start, keys typed before the popup shows go to
    // the main window instead). False when no popup showed.
    bool ChooseFromMenu(const std::string& window, const std::string& altKey, const std::string& keys) {
        Press(window, altKey);
        const bool shown = WaitFor(
            [] {
                return MenuPopups().size() == 1;  // one popup
            },
            kWithin);
        if (!shown) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the popup takes its grab
        Shell("xdotool key --delay 30 " + keys + " 2>/dev/null");
        return true;
    }
    // Answers a message box with Enter; true once it is gone. Enter is
    // pressed again only when the box still shows seconds later (the first
    // press came before the box took keys): pressed while the box closes, it
    // would reach the window under the box instead, and act there.
    bool Dismiss(const std::string& box) {
        const auto gone = [&] {
            return !window_search::Finds({"^MorvelCanopy I$", true}, box);
        };
        // Twice the usual wait, in time on the clock: each try waits seconds
        // of its own.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kWithin);
        while (!gone()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Press(box, "Return");
            WaitFor(gone, 5000);
        }
        return true;
    }
    static std::vector<std::string> Listing(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Everything the program printed on its error output, of every start.
    std::string ErrorOutput() const {
        std::ifstream in(root_ / "stderr.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The toolkit's complaints among it: GLib-style errors, critical messages
    // and warnings of any domain ("Gtk-CRITICAL **: ...", "Gtk-WARNING **:
    // ...", "** (morvelcanopy:12): WARNING **: ..." without one; an error,
    // "GLib-ERROR **: ...", is the last line of a program that GLib ended).
    std::string ToolkitComplaints() const {
        std::istringstream in(ErrorOutput());
        std::string line, found;
        while (std::getline(in, line))
            for (const char* level : {"ERROR **", "CRITICAL **", "WARNING **"})
                if (line.find(level) != std::string::npos) {
                    found += line + "\n";
                    break;
                }
        return found;
    }
    fs::path Settings() const { return root_ / "config" / "Tarrowby Kinetic" / "MorvelCanopy I.ini"; }
    // Writes the settings file the program reads at its start.
    void StoreSettings(const std::string& text) {
        fs::create_directories(Settings().parent_path());
        std::ofstream(Settings()) << text;
    }
    // The program started in the folder of its default song with these
    // settings besides its first start's help already seen (the main window
    // keeps the focus); its main window, empty when none showed.
    std::string StartFirstRunSeen(const std::string& settings = "") {
        StoreSettings("[Miscellaneous]\nFirst Run=0\n" + settings);
        Start(fs::path(MC_SOURCE_DIR) / "songs");
        return MainWindow();
    }
    int StoredValues() const {
        std::ifstream in(Settings());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) n += !line.empty() && line[0] != '[' && line.find('=') != std::string::npos;
        return n;
    }

    // The program's audio output plays on a server of the test's own, where
    // the machine has jackd; it ends with the test program.
    JackServer jack_{RunName("app"), 512};
    fs::path root_;
    pid_t pid_ = -1;
};

