// The real program ends the same way however it is asked to: SIGTERM (a
// desktop's log-out), SIGINT (Ctrl+C in its terminal) and SIGHUP (the
// terminal closed) end it as its Quit does, without the question: exit
// status 0, the settings written with what changed during the session, its
// clients on the sound server closed, and the changed song's file untouched.
// So whatever window it shows: a modal dialog, the save question of a Quit
// under way, the file chooser, the first start's help; and a second signal
// while it ends changes nothing.
#include "tests/app/program_fixture.h"

namespace {

// The value stored under `name` in an INI file (whose names have their
// spaces escaped); empty when there is none.
std::string StoredValue(const fs::path& ini, const std::string& name) {
    std::ifstream in(ini);
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find('='));
        for (size_t at; (at = key.find("\\ ")) != std::string::npos;) key.erase(at, 1);
        if (key == name && key.size() < line.size()) return line.substr(line.find('=') + 1);
    }
    return "";
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What shows when the signal comes.
enum class Showing { MainWindow, Preferences, SaveQuestion, FileChooser, FirstRunHelp };

}  // namespace

TEST_F(ProgramTest, ASignalToEndEndsItAsQuitDoesWithoutTheQuestion) {
    ASSERT_FALSE(jack_.Name().empty()) << "the test needs jackd";
    ASSERT_NE(std::getenv("MC_XVFB_FBDIR"), nullptr) << "run through scripts/xvfb-test.sh";
    const struct {
        const char* what;
        int signal;
        Showing showing;
        int second;  // a second signal, sent as the main window goes; 0 for none
    } cases[] = {
        // Each signal with the main window alone, and each with a window of
        // another kind in front (each start costs half a minute and more
        // under a sanitizer, so a row stands for two cases where it can).
        {"SIGHUP", SIGHUP, Showing::MainWindow, 0},
        {"SIGTERM, then SIGINT while it ends", SIGTERM, Showing::MainWindow, SIGINT},
        {"SIGINT with the first start's help open", SIGINT, Showing::FirstRunHelp, 0},
        {"SIGHUP while Preferences is open", SIGHUP, Showing::Preferences, 0},
        {"SIGTERM while a Quit asks whether to save the song", SIGTERM, Showing::SaveQuestion, 0},
        {"SIGINT while the file chooser is open", SIGINT, Showing::FileChooser, 0},
    };
    const fs::path song = fs::path(MC_SOURCE_DIR) / "songs" / "_default_.mcs";
    const std::string original = Bytes(song);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root_ / "work" / std::to_string(n++);
        fs::create_directories(folder);
        fs::copy_file(song, folder / "song.mcs");
        // "Follow song position" on at the start; the session turns it off.
        StoreSettings(std::string(c.showing == Showing::FirstRunHelp ? "" : "[Miscellaneous]\nFirst Run=0\n") +
                      "[Internal sequencer]\nFollow\\ song\\ position=1\n");
        Start(folder, {"song.mcs"});
        std::string main;
        ASSERT_TRUE(WaitFor([&] { return !(main = FindWindow("^MorvelCanopy I - song.mcs$")).empty(); }, kWithin));
        if (c.showing == Showing::FirstRunHelp) {
            ASSERT_TRUE(FirstRunHelpShown());
        }
        // A setting changed (Options, "Follow song position"), the song
        // changed (Insert: a row into the pattern), and play started (File,
        // "Play / Stop"): the readout moving shows all three done, in that
        // order.
        ASSERT_TRUE(ChooseFromMenu(main, "alt+o", "f"));
        Press(main, "Insert");
        ASSERT_TRUE(ChooseFromMenu(main, "alt+f", "Down Down Down Down Return"));
        Shell("xdotool windowraise " + main);  // above the help, which covers the readout
        ASSERT_TRUE(ReadoutMoves(main, kWithin)) << "it does not play";

        std::string window;
        switch (c.showing) {
            case Showing::Preferences:
                Press(main, "alt+p");
                window = "^MorvelCanopy I Preferences$";
                break;
            case Showing::SaveQuestion:
                Press(main, "ctrl+q");
                window = "^MorvelCanopy I$";
                break;
            case Showing::FileChooser:
                Press(main, "ctrl+o");
                window = "^Open$";
                break;
            default: break;
        }
        if (!window.empty()) {
            ASSERT_TRUE(WaitFor([&] { return !FindWindow(window).empty(); }, kWithin)) << window;
        }

        const jack_registry::Where shm;
        const int clients = jack_registry::ClientsOf(shm, jack_.Name().c_str());
        ASSERT_EQ(::kill(pid_, c.signal), 0);
        if (c.second != 0) {
            // Once the exit work has closed the first of the program's
            // clients on the server (or the program has ended: it stays a
            // process until it is waited for).
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWithin);
            siginfo_t ended{};
            while (jack_registry::ClientsOf(shm, jack_.Name().c_str()) >= clients &&
                   !(::waitid(P_PID, id_t(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid_) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::kill(pid_, c.second);
        }
        EXPECT_EQ(WaitExit(kWithin), 0) << "no exit status 0 (a question showing: \"" << FindWindow("^MorvelCanopy I$")
                                        << "\")";
        ASSERT_EQ(pid_, -1) << "it still runs";
        EXPECT_EQ(jack_registry::ClientsOf(jack_registry::Where(), jack_.Name().c_str()), 0)
            << "clients of the program left on the server";
        EXPECT_EQ(StoredValue(Settings(), "Follow song position"), "0") << "the session's settings were not written";
        EXPECT_EQ(StoredValue(Settings(), "First Run"), "0");
        EXPECT_EQ(StoredValues(), 67);  // with the song in the recent-file list
        EXPECT_TRUE(Bytes(folder / "song.mcs") == original) << "the song's file was changed";
        EXPECT_EQ(Listing(folder), std::vector<std::string>{"song.mcs"});
        fs::remove(Settings());
    }
}

// A signal to end while the program starts, here while a box of its start
// shows (no sound server answers to the name it is given): the box closes,
// the start ends, and the program with it, as a Quit ends it, with the
// settings it read written back.
TEST_F(ProgramTest, ASignalToEndWhileItStartsEndsItOnceStarted) {
    const fs::path folder = root_ / "work";
    fs::copy_file(fs::path(MC_SOURCE_DIR) / "songs" / "_default_.mcs", folder / "song.mcs");
    StoreSettings("[Miscellaneous]\nFirst Run=0\n[Internal sequencer]\nFollow\\ song\\ position=0\n");
    Start(folder, {"song.mcs"}, {"JACK_DEFAULT_SERVER=" + RunName("no-such-server")});
    std::string box;
    ASSERT_TRUE(WaitFor([&] { return !(box = FindWindow("^MorvelCanopy I$")).empty(); }, kWithin))
        << "no box of the start showed";
    EXPECT_EQ(FindWindow("^MorvelCanopy I - song.mcs$"), "") << "the start is over already";
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitExit(kWithin), 0);
    EXPECT_EQ(StoredValue(Settings(), "Follow song position"), "0") << "the settings were written over";
    EXPECT_EQ(StoredValues(), 67);
}
