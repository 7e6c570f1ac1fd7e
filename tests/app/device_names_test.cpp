// The real program on its own JACK server: the names under which it finds its
// output device and under which it shows on the server stay the same from one
// start to the next. Its audio output, MIDI input and MIDI output register as
// clients of fixed names, connected to an instrument's ports; a DirectSound-
// style entry of the server's output stored by name, also as an earlier
// version stored it, is the entry the next start takes.
#include <set>

#include "tests/app/program_fixture.h"
#include "tests/live_audio/midi_peer.h"

namespace {

class DeviceNamesTest : public ProgramTest {
protected:
    // The clients that have ports on the program's server, but for the
    // server's own and `other`.
    std::set<std::string> Clients(const std::string& other) const {
        std::set<std::string> clients;
        std::istringstream in(Shell("JACK_DEFAULT_SERVER=" + jack_.Name() + " jack_lsp 2>/dev/null"));
        for (std::string port; std::getline(in, port);) {
            const std::string client = port.substr(0, port.find(':'));
            if (client != "system" && client != other) clients.insert(client);
        }
        return clients;
    }
    // A value of the settings file by its name (the file escapes the spaces
    // of the names it writes).
    std::string Stored(const std::string& name) const {
        std::ifstream in(Settings());
        for (std::string line; std::getline(in, line);) {
            std::string key;
            size_t i = 0;
            for (; i < line.size() && line[i] != '='; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                key += line[i];
            }
            if (i < line.size() && key == name) return line.substr(i + 1);
        }
        return "(missing)";
    }
    // The program's clients on its server now, sorted: each client has a
    // semaphore file of the server's while it is there.
    std::vector<std::string> ProgramClients() const {
        const std::string prefix = "jack_sem." + std::to_string(::getuid()) + "_" + jack_.Name() + "_";
        std::vector<std::string> clients;
        for (const auto& e : fs::directory_iterator("/dev/shm")) {
            const std::string file = e.path().filename().string();
            if (file.rfind(prefix + "Morvel Canopy", 0) == 0) clients.push_back(file.substr(prefix.size()));
        }
        std::sort(clients.begin(), clients.end());
        return clients;
    }
    // Starts the program in the default song's folder and quits it once
    // `ready` holds (false when it never does).
    bool RunUntil(const std::function<bool()>& ready) {
        Start(fs::path(MC_SOURCE_DIR) / "songs");
        const std::string main = MainWindow();
        if (main.empty()) return false;
        const bool done = WaitFor(ready, kWithin);
        Press(main, "ctrl+q");
        EXPECT_EQ(WaitExit(kWithin), 0);
        return done;
    }
};

}  // namespace

TEST_F(DeviceNamesTest, ItsJackClientsHaveTheSameFixedNamesAtEveryStart) {
    ASSERT_FALSE(jack_.Name().empty()) << "the test needs jackd";
    // An instrument with a MIDI output and input, for the program's MIDI
    // ports to open on; its client is made on the program's server.
    ::setenv("JACK_DEFAULT_SERVER", jack_.Name().c_str(), 1);
    MidiPeer keys("keys");
    ::unsetenv("JACK_DEFAULT_SERVER");
    ASSERT_TRUE(keys.Running());
    StoreSettings("[Miscellaneous]\nFirst Run=0\n");
    const std::set<std::string> fixed = {"Morvel Canopy", "Morvel Canopy MIDI In", "Morvel Canopy MIDI Out"};
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        std::set<std::string> clients;
        std::vector<std::string> toProgram, fromProgram;
        const bool registered = RunUntil([&] {
            clients = Clients("keys");
            toProgram = keys.OutputConnections();
            fromProgram = keys.InputConnections();
            return clients == fixed && toProgram.size() == 1 && fromProgram.size() == 1;
        });
        EXPECT_TRUE(registered);
        EXPECT_EQ(clients, fixed);
        EXPECT_EQ(toProgram, std::vector<std::string>{"Morvel Canopy MIDI In:MIDI IN"});
        EXPECT_EQ(fromProgram, std::vector<std::string>{"Morvel Canopy MIDI Out:MIDI OUT"});
        // Gone with the program.
        EXPECT_TRUE(WaitFor([&] { return Clients("keys").empty(); }, 5000));
    }
}

// At its end the program closes each of its clients on the server: the audio
// output's (which also moves its own connections), the MIDI input's and the
// MIDI output's; the audio library has none there. One left open dies with the program instead,
// and a server told to stop while it drops such a client dies too, holding
// its place in JACK's registry. A closed client is gone from the server
// before the program ends (the server drops it before it answers the close);
// one that died with the program is still there when the program has just
// ended: the server drops it a period or two later.
TEST_F(DeviceNamesTest, ItClosesItsJackClientsWhenItEnds) {
    ASSERT_FALSE(jack_.Name().empty()) << "the test needs jackd";
    ::setenv("JACK_DEFAULT_SERVER", jack_.Name().c_str(), 1);
    MidiPeer keys("keys");
    ::unsetenv("JACK_DEFAULT_SERVER");
    ASSERT_TRUE(keys.Running());
    StoreSettings("[Miscellaneous]\nFirst Run=0\n");
    Start(fs::path(MC_SOURCE_DIR) / "songs");
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty()) << "no main window";
    // Its audio output and both MIDI ports on the server.
    const std::vector<std::string> own = {"Morvel Canopy", "Morvel Canopy MIDI In", "Morvel Canopy MIDI Out"};
    std::vector<std::string> before;
    EXPECT_TRUE(WaitFor([&] { return (before = ProgramClients()) == own; }, kWithin))
        << ::testing::PrintToString(before);
    Press(main, "ctrl+q");
    // The clients still on the server the moment the program has ended (its
    // process is a zombie until it is reaped below).
    std::vector<std::string> left = {"(the program did not end)"};
    for (int ms = 0; ms < kWithin; ++ms) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_) {
            left = ProgramClients();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(left, std::vector<std::string>{}) << "the program ended with these clients open on the server";
    EXPECT_EQ(WaitExit(kWithin), 0);
}

// The server's output is listed twice, as "system" (waveOut-style) and
// "system (DirectX)". A setting of either name, or the bare name with a
// latency index as an earlier version wrote it for the DirectSound-style
// entry, is read back and written again as that entry.
TEST_F(DeviceNamesTest, AStoredOutputIsTheEntryOfItsKindAtTheNextStart) {
    ASSERT_FALSE(jack_.Name().empty()) << "the test needs jackd";
    const struct {
        const char* stored;
        const char* bufferSize;
        const char* written;
        const char* writtenBufferSize;
    } cases[] = {
        {"system", "22", "system (DirectX)", "22"},
        {"system", "2048", "system", "2048"},
        {"system (DirectX)", "9", "system (DirectX)", "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + c.bufferSize);
        StoreSettings(std::string("[Audio playback and MIDI settings]\nWave Out=") + c.stored +
                      "\nBuffer size=" + c.bufferSize + "\n[Miscellaneous]\nFirst Run=0\n");
        // Quit once its output is open on the server.
        EXPECT_TRUE(RunUntil([&] { return !Clients("").empty(); }));
        EXPECT_EQ(Stored("Wave Out"), c.written);
        EXPECT_EQ(Stored("Buffer size"), c.writtenBufferSize);
    }
}
