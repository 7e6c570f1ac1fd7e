// What the tests of the program under an assistive client share: a private
// session bus on which the accessibility bus starts, the toolkit's bridge
// turned on for the program, the clients of tests/app run with Debian's own
// python3 and their output read line by line, and the dialogs of the main
// window's menus as a client opens them.
#pragma once

#include <sys/prctl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <functional>

#include "platform/window/resources.h"
#include "res/resource_ids.h"
#include "tests/app/program_fixture.h"

namespace accessibility_clients {


// True once every process of the group has ended; waits for those ended
// that this process may wait for.
inline bool GroupGone(pid_t group) {
    while (::waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

// A session bus of the test's own, on which the accessibility bus (and its
// registry) start when the program or the client first asks for them. All of
// them run in one process group: nothing is shared with another test or with
// a desktop. No socket of theirs is left on the machine however they end:
// the session bus listens on an abstract socket of its own name (one in
// /tmp, as the session's configuration has it, stays when the bus is killed,
// or is ended before it has set up its handling of SIGTERM), and the
// accessibility bus in a short runtime folder named after the group, which
// goes with it (its launcher falls back to /tmp when the socket's path in
// the runtime folder is too long for a socket, as it is in a folder named
// after a test). The destructor ends the group, waits until every process
// of it is gone and removes the runtime folder.
class AccessibilityBus {
public:
    explicit AccessibilityBus(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder_);
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
        // The accessibility bus's launcher leaves the session bus's process
        // (it is started as a daemon): orphans come to this process, which
        // can then wait for them.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        int out[2];
        if (::pipe(out) != 0) return;
        const pid_t test = ::getpid();
        static std::atomic<int> buses{0};
        const std::string listen = "--address=unix:abstract=mc-session-bus-" + std::to_string(test) + "-" +
                                   std::to_string(buses.fetch_add(1, std::memory_order_relaxed));
        pid_ = ::fork();
        if (pid_ == 0) {
            // The session bus ends with the test's process however that
            // ends (killed at its time limit, say), and the accessibility
            // bus and its registry, which watch it, end with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != test) ::_exit(0);
            ::setpgid(0, 0);
            ::close(out[0]);
            ::dup2(out[1], 3);
            std::freopen("/dev/null", "w", stdout);
            std::freopen((folder_ / "bus.log").c_str(), "w", stderr);
            const fs::path runtime = RuntimeFolder(::getpid());
            std::error_code stale;  // of a killed group that had this number
            fs::remove_all(runtime, stale);
            if (::mkdir(runtime.c_str(), 0700) != 0) ::_exit(126);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=3", listen.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        if (pid_ > 0) ::setpgid(pid_, pid_);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        address_ = line;
    }
    ~AccessibilityBus() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        if (!WaitFor([this] { return GroupGone(pid_); }, 10000)) {
            ::kill(-pid_, SIGKILL);
            WaitFor([this] { return GroupGone(pid_); }, 10000);
        }
        std::error_code ignored;
        fs::remove_all(RuntimeFolder(pid_), ignored);
    }
    // The runtime folder of the buses of a group, kept short so that the
    // accessibility bus's socket fits in it.
    static fs::path RuntimeFolder(pid_t group) { return "/tmp/" + RunName("a11y", group); }
    // The bus's address; empty when it did not start.
    const std::string& Address() const { return address_; }
    // The process group of the buses.
    pid_t Group() const { return pid_; }

private:
    fs::path folder_;
    std::string address_;
    pid_t pid_ = -1;
};

// Sets or clears environment variables for the processes started while it
// lives (the program and the client inherit them); puts them back after.
class ScopedEnvironment {
public:
    void Set(const char* name, const std::string& value) {
        Keep(name);
        ::setenv(name, value.c_str(), 1);
    }
    void Clear(const char* name) {
        Keep(name);
        ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        for (auto& [name, value, had] : kept_) {
            if (had) ::setenv(name.c_str(), value.c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    void Keep(const char* name) {
        const char* v = std::getenv(name);
        kept_.push_back({name, v ? v : "", v != nullptr});
    }
    struct Kept {
        std::string name, value;
        bool had;
    };
    std::vector<Kept> kept_;
};


// The text of a line of the client's output that starts with `label`.
inline std::string LineOf(const std::string& output, const std::string& label) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(label, 0) == 0) return line.substr(label.size());
    return "(no line " + label + ")";
}


// Debian's own python3, the one python3-pyatspi belongs to.
inline constexpr char kPython[] = "/usr/bin/python3";

// The toolkit's accessibility bridge on, as on a desktop (the test server
// turns it off), talking on the test's private bus.
inline void BridgeOn(ScopedEnvironment& env, const AccessibilityBus& bus) {
    env.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    env.Clear("NO_AT_BRIDGE");
    env.Clear("GTK_A11Y");
}

// What a client of tests/app said: its output, ending "status N" with its
// exit status, and its error output.
struct ClientRun {
    std::string output, said;
};
inline ClientRun RunClient(const fs::path& folder, const std::string& script, const std::string& args, int timeoutS) {
    const fs::path errors = folder / "client-errors.txt";
    ClientRun run;
    run.output = Shell("timeout " + std::to_string(timeoutS) + " " + kPython + " -B " + MC_SOURCE_DIR + "/tests/app/" +
                       script + args + " 2>" + errors.string() + "; echo \"status $?\"");
    std::ifstream in(errors);
    run.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// A window the program opens from a row of the main window's menus, as the
// client names it ("Menu|Row|Title"), and the role a client finds it has.
struct MenuWindow {
    const char* menu;
    const char* row;
    std::string title;
    std::string role = "dialog";
};

inline std::string Named(const MenuWindow& w) { return " '" + std::string(w.menu) + "|" + w.row + "|" + w.title + "'"; }

// Every dialog of the main window's menus.
inline std::vector<MenuWindow> MenuDialogs() {
    auto caption = [](UINT id) { return FindDialogResource(id)->caption; };
    return {
        // The file choosers are read where the leak checker is off: after a
        // client has read one, GIO's reader of the MIME table (which the
        // chooser and the toolkit's icon loader use) loses a few blocks of its
        // own by exit, which the checker reports as the program's failure.
#ifndef __SANITIZE_ADDRESS__
        {"File", "Open...", "Open", "file chooser"},
        {"File", "Save As...", "Save As", "file chooser"},
#endif
        {"File", "Song information...", caption(IDD_SONG_INFO)},
        {"Edit", "Format patterns...", caption(IDD_PATTERNS_FORMATTER)},
        {"Edit", "Set steps per beat...", caption(IDD_STEPS_PER_BEAT)},
        {"Sounds", "Samples...", caption(IDD_SAMPLE_ORGANIZER)},
        {"Sounds", "Effects...", caption(IDD_EFFECTS)},
        {"Options", "Preferences...", caption(IDD_PREFERENCES)},
        {"Options", "MIDI mapper...", caption(IDD_MIDI_MAPPER)},
    };
}

// The names of a line "Label: A|B|C".
inline std::vector<std::string> Names(const std::string& line) {
    std::vector<std::string> names;
    std::istringstream in(line);
    for (std::string name; std::getline(in, name, '|');) names.push_back(name);
    return names;
}

inline bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// True once no window of the display has the title, shown or not: the
// toolkit has destroyed the window, not only hidden it.
inline bool Destroyed(const std::string& title, int ms) {
    return WaitFor([&] { return window_search::Search({"^" + title + "$"}).empty(); }, ms);
}

// Runs `body` with the toolkit's accessibility bridge on, talking on a
// private bus in `folder`, once the tools a client needs are found; after
// the bus has ended, no process of it may be left running.
inline void WithBridgeOnAPrivateBus(const fs::path& folder, const std::function<void()>& body) {
    ASSERT_EQ(Shell(std::string(kPython) + " -c 'import pyatspi' 2>&1 && echo ok"), "ok")
        << "Debian's python3-pyatspi is missing: scripts/setup.sh installs it";
    ASSERT_FALSE(Shell("command -v dbus-daemon").empty()) << "dbus-daemon is missing: scripts/setup.sh installs it";

    pid_t busGroup = -1;
    {
        AccessibilityBus bus(folder);
        busGroup = bus.Group();
        ASSERT_FALSE(bus.Address().empty()) << "the private session bus did not start";
        ScopedEnvironment env;
        BridgeOn(env, bus);
        body();
    }
    ASSERT_GT(busGroup, 0);
    EXPECT_TRUE(GroupGone(busGroup))
        << "a process of the accessibility buses was left running:\n"
        << Shell("ps -eo pgid=,pid=,args= | awk '$1 == " + std::to_string(busGroup) + "'");
}


}  // namespace accessibility_clients
