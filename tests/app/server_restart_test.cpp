// The real program on a JACK server that goes away while it plays, the way a
// musician stops or restarts their server: stopped with SIGTERM and, as the
// second case of each table, killed outright (SIGKILL) (tests/jack_server.h
// stops it under the program's clients and frees what it left). An
// instrument's MIDI ports are on the server with the program's audio output,
// MIDI input and MIDI output. Then:
// - Ctrl+Q ends the program with status 0 and its settings written;
// - a server started again under the same name, with the device chosen again
//   in Preferences (the audio driver list moved down one entry and back, each
//   move opening the device again), plays the test tone to a recorder there,
//   from the same ports, out_0 and out_1; the MIDI output is connected to the
//   instrument on the new server again; and the program still quits cleanly;
// - with no server started again, each opening of the device shows the open
//   error's message once (the in-process test,
//   tests/live_audio/server_loss_test.cpp, reads its text): choosing the device
//   in Preferences, and closing Preferences (after which the main window opens
//   the device again); each time the program answers once it is dismissed.
// A program that waits for the dead server (as its old close of the audio
// output did, for ever) fails at the test's deadline, and the fixture ends
// it.
#include <signal.h>

#include <memory>

#include "tests/app/program_fixture.h"
#include "tests/live_audio/midi_peer.h"
#include "tests/live_audio/tone_recorder.h"

namespace {

void Quiet(const char*) {}

class ServerGoneTest : public ProgramTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The JACK library reports the end of the test's own clients' server
        // on the test's error output: not the program's.
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
    }

    // A client of the test's own on server `server` (an instrument, a
    // recorder), made as a program there would be.
    template <class Client>
    static std::unique_ptr<Client> On(const std::string& server, const char* name) {
        const char* before = std::getenv("JACK_DEFAULT_SERVER");
        const std::string saved = before != nullptr ? before : "";
        ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        auto client = std::make_unique<Client>(name);
        if (before != nullptr) {
            ::setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
        } else {
            ::unsetenv("JACK_DEFAULT_SERVER");
        }
        return client;
    }

    // Starts the program with the instrument on its server, and has it play
    // its song (Space) until the recorder hears it; the main window, empty
    // when any of that failed.
    std::string StartPlaying() {
        keys_ = On<MidiPeer>(jack_.Name(), "keys");
        EXPECT_TRUE(keys_->Running());
        const std::string main = StartFirstRunSeen();
        if (main.empty()) return "";
        // Its output, and its MIDI ports connected to the instrument's.
        const bool connected = WaitFor(
            [&] {
                return keys_->OutputConnections() == std::vector<std::string>{"Morvel Canopy MIDI In:MIDI IN"} &&
                       keys_->InputConnections() == std::vector<std::string>{"Morvel Canopy MIDI Out:MIDI OUT"};
            },
            kWithin);
        EXPECT_TRUE(connected) << "the program's MIDI ports did not connect to the instrument's";
        recorder_ = On<ToneRecorder>(jack_.Name(), "rec");
        EXPECT_TRUE(recorder_->Running());
        Press(main, "space");
        recorder_->Record();
        EXPECT_TRUE(recorder_->ConnectFrom("Morvel Canopy:out_0", "Morvel Canopy:out_1"));
        const bool heard = WaitFor([&] { return recorder_->Count() > 0; }, kWithin);
        EXPECT_TRUE(heard) << "the recorder did not hear the song";
        return connected && heard ? main : "";
    }

    // The program's server stopped under it; the test's clients there, dead
    // with it, closed before the test process opens any other.
    void StopServer() {
        jack_.StopWith(GetParam());
        keys_.reset();
        recorder_.reset();
    }

    std::unique_ptr<MidiPeer> keys_;
    std::unique_ptr<ToneRecorder> recorder_;
};

TEST_P(ServerGoneTest, QuitAfterTheServerWentEndsWithStatusZeroAndTheSettingsWritten) {
    ASSERT_FALSE(jack_.Name().empty()) << "the test needs jackd";
    const std::string main = StartPlaying();
    ASSERT_FALSE(main.empty());
    ASSERT_EQ(StoredValues(), 1) << "the settings were written before the quit";
    StopServer();
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(kWithin), 0) << "the program did not end after the server went (or not with status 0)";
    EXPECT_GT(StoredValues(), 1) << "the settings were not written";
}

TEST_P(ServerGoneTest, ANewServerPlaysTheDeviceChosenAgainFromTheSamePortsAndTheMidiOutputIsBack) {
    ASSERT_FALSE(jack_.Name().empty()) << "the test needs jackd";
    const std::string main = StartPlaying();
    ASSERT_FALSE(main.empty());
    const std::string name = jack_.Name();
    StopServer();

    JackServer again(name, 512);
    ASSERT_FALSE(again.Name().empty()) << "the server did not start again: " << again.Failure();
    const auto keys = On<MidiPeer>(name, "keys");
    const auto recorder = On<ToneRecorder>(name, "rec");
    ASSERT_TRUE(keys->Running());
    ASSERT_TRUE(recorder->Running());

    // Preferences, its audio driver list (which has the keyboard) down one
    // entry and back: the device opens on the new server.
    Press(main, "alt+p");
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = FindWindow("^MorvelCanopy I Preferences$")).empty(); }, kWithin))
        << "Preferences did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the dialog takes the focus
    const std::vector<std::string> ports = {"Morvel Canopy:out_0", "Morvel Canopy:out_1"};
    for (const char* key : {"Down", "Up"}) {
        SCOPED_TRACE(key);
        Press(dialog, key);
        EXPECT_TRUE(WaitFor([&] { return recorder->OutputPortsOf("Morvel Canopy") == ports; }, kWithin))
            << "the program's output is not on the new server as " << ::testing::PrintToString(ports) << ": "
            << ::testing::PrintToString(recorder->OutputPortsOf("Morvel Canopy"));
    }
    EXPECT_TRUE(FindWindow("^MorvelCanopy I$").empty()) << "a message box showed";

    // The test signal (the box after the driver list and the response-time
    // slider) reaches the recorder: within two seconds of what the output
    // plays from the switch on (what the device held before the switch, the
    // song's last notes among it, plays first).
    ASSERT_TRUE(recorder->ConnectFrom(ports[0], ports[1]));
    Press(dialog, "Tab Tab space");
    recorder->Record();
    EXPECT_TRUE(WaitFor([&] { return recorder->Count() >= 2 * 44100; }, kWithin)) << "the recorder heard nothing";
    EXPECT_EQ(DepartureFromTheTestTone(recorder->Frames()), "");
    EXPECT_TRUE(WaitFor(
        [&] { return keys->InputConnections() == std::vector<std::string>{"Morvel Canopy MIDI Out:MIDI OUT"}; },
        kWithin))
        << "the MIDI output did not come back to the instrument";

    Press(dialog, "Escape");
    EXPECT_TRUE(WaitFor([&] { return FindWindow("^MorvelCanopy I Preferences$").empty(); }, kWithin));
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(kWithin), 0);
}

TEST_P(ServerGoneTest, WithNoServerEachOpeningOfTheDeviceShowsTheOpenErrorOnce) {
    ASSERT_FALSE(jack_.Name().empty()) << "the test needs jackd";
    const std::string main = StartPlaying();
    ASSERT_FALSE(main.empty());
    StopServer();

    Press(main, "alt+p");
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = FindWindow("^MorvelCanopy I Preferences$")).empty(); }, kWithin))
        << "Preferences did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the dialog takes the focus
    // One box for each opening, dismissed: a second box of one opening would
    // hold the window under it back.
    const auto dismissTheBox = [&](const char* opening) {
        std::string box;
        EXPECT_TRUE(WaitFor([&] { return !(box = FindWindow("^MorvelCanopy I$")).empty(); }, kWithin))
            << "no message box showed for " << opening;
        if (!box.empty()) {
            EXPECT_TRUE(Dismiss(box)) << opening;
        }
    };
    Press(dialog, "Down");
    dismissTheBox("the device chosen in Preferences");
    Press(dialog, "Escape");
    EXPECT_TRUE(WaitFor([&] { return FindWindow("^MorvelCanopy I Preferences$").empty(); }, kWithin))
        << "Preferences did not answer after the message";
    dismissTheBox("the device opened as Preferences closed");
    EXPECT_EQ(FindWindow("^MorvelCanopy I$"), "") << "another message box showed";
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(kWithin), 0);
}

INSTANTIATE_TEST_SUITE_P(StoppedOrKilled, ServerGoneTest, ::testing::Values(SIGTERM, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGKILL ? "Killed" : "Stopped");
                         });

}  // namespace
