// The program's sound and MIDI on a JACK server that goes away under them, in
// this process, as the program's own code runs them: the server is stopped
// with SIGTERM and, as the second case of each table, killed outright
// (SIGKILL), while the output plays the test tone or the MIDI output is open
// (tests/jack_server.h stops it and frees what it left). Then nothing waits
// for it: closing the device returns, an open with no server answering fails
// with the open error's message, once, for either kind of device, and the
// MIDI output counts every message from then on as dropped and closes. A
// server of the same name started again takes the output with the same port
// names, playing the tone to a recorder there, and the MIDI output again with
// the audio output. A call that waits for the dead server ends the test
// program, failed (tests/live_audio/returns_within.h). Needs jackd (skipped
// without it unless MC_REQUIRE_JACK is set).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render.h"
#include "engine/tables.h"
#include "host/audio_device.h"
#include "host/midi_ports.h"
#include "host/render_paths.h"
#include "platform/audio/audio_backend.h"
#include "platform/jack/jack_client.h"
#include "platform/midi/midi.h"
#include "shared/message_box.h"
#include "shared/settings.h"
#include "tests/eventually.h"
#include "tests/jack_server.h"
#include "tests/live_audio/midi_peer.h"
#include "tests/live_audio/returns_within.h"
#include "tests/live_audio/tone_recorder.h"
#include "tests/run_id.h"

namespace {

using namespace std::chrono_literals;

// How long a close or an open may take before it counts as waiting for the
// dead server (each takes a fraction of a second; the rest is room for a
// sanitizer's build on a busy machine).
constexpr auto kCallLimit = 60s;

void Quiet(const char*) {}

class ServerLossTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // The JACK library reports the end of the test's own clients' server
        // on the test's error output.
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
        // A name of its own beside the live output suite's server, should
        // that suite run in this process too; the run's, so that its end
        // check judges what the server leaves.
        name_ = RunName("live") + "0";
        server_ = std::make_unique<JackServer>(name_, 1024);
        if (server_->Name().empty()) {
            if (!server_->Failure().empty()) FAIL() << server_->Failure();
            if (std::getenv("MC_REQUIRE_JACK") != nullptr) FAIL() << "jackd not found";
            GTEST_SKIP() << "no jackd to start a server with";
        }
        // The program finds the server by this name, until the test's end,
        // when the one named before is put back for the tests after it.
        named_.emplace(name_);
        SetMessageBoxHandler([this](const std::string& text, unsigned, unsigned) {
            boxes_.push_back(text);
            return 1;
        });
        // What an earlier suite of this process kept open goes first, and the
        // devices are listed on this server.
        ClosePortAudio();
        InstallAudioBackend(MakePortAudioBackend());
        SetAudioClientName("mcloss" + std::to_string(::getpid()));
        BuildEngineTables();
        if (g_hPollThread == nullptr) CreateRenderThreads();  // once a process
        EnumerateAudioDevices();
    }
    void TearDown() override {
        g_testSignal = 0;
        CloseAudioDevice();
        CloseMidiOut();
        // The kept output leaves the server before the server stops, and a
        // later suite of this process lists the devices afresh.
        ClosePortAudio();
        InstallAudioBackend(nullptr);
        SetMessageBoxHandler(nullptr);
        named_.reset();
    }

    static int Entry(const std::string& name, int directSound) {
        for (int i = 0; i < g_deviceCount; ++i)
            if (g_deviceNames[i] == name && g_deviceIsDirectSound[i] == directSound) return i;
        return -1;
    }

    // The server stopped under the program; a server of the same name
    // started again.
    void StopServer() { server_->StopWith(GetParam()); }
    void StartServerAgain() {
        server_ = std::make_unique<JackServer>(name_, 1024);
        ASSERT_FALSE(server_->Name().empty()) << "the server did not start again: " << server_->Failure();
    }

    // Opens entry `entry` playing the test tone, connects `recorder` to the
    // program's ports, and expects it to hear the tone.
    void ExpectTheToneOn(ToneRecorder& recorder, int entry, int32_t responseTime) {
        g_waveOutDevice = entry;
        g_responseTime = responseTime;
        g_testSignal = 1;
        g_testToneLevel = 0;
        g_testTonePhase = 0;
        bool opened = false;
        MustReturnWithin("opening the device", kCallLimit, [&] { opened = OpenAudioDevice(); });
        ASSERT_TRUE(opened) << ::testing::PrintToString(boxes_);
        const std::string client = "mcloss" + std::to_string(::getpid());
        EXPECT_EQ(recorder.OutputPortsOf(client), (std::vector<std::string>{client + ":out_0", client + ":out_1"}));
        // A client sees a new connection from the server's next cycle on.
        EXPECT_TRUE(Eventually([&] {
            return recorder.ConnectionsOf(client + ":out_0") == std::vector<std::string>{"system:playback_1"} &&
                   recorder.ConnectionsOf(client + ":out_1") == std::vector<std::string>{"system:playback_2"};
        })) << "the output is not connected to the server's output";
        recorder.Record();
        ASSERT_TRUE(recorder.ConnectFrom(client + ":out_0", client + ":out_1"));
        EXPECT_TRUE(Eventually([&] { return recorder.Count() >= 44100; }, 30s)) << "the recorder heard nothing";
        EXPECT_EQ(DepartureFromTheTestTone(recorder.Frames()), "");
    }

    std::string name_;
    std::unique_ptr<JackServer> server_;
    std::optional<DefaultServerNamed> named_;
    std::vector<std::string> boxes_;
};

// The output plays; its server goes. Closing the device returns; with no
// server, each kind of device fails to open with its open error's message,
// once; a new server plays the tone again, on the same ports.
TEST_P(ServerLossTest, AnOutputWhoseServerWentClosesAtOnceAndANewServerPlaysItAgain) {
    const int waveOut = Entry("system", 0), directSound = Entry("system (DirectX)", 1);
    ASSERT_GE(waveOut, 1);
    ASSERT_GE(directSound, 1);
    {
        ToneRecorder recorder("mcrec" + std::to_string(::getpid()));
        ASSERT_TRUE(recorder.Running());
        ExpectTheToneOn(recorder, waveOut, 2048);
        if (HasFatalFailure()) return;
        StopServer();
        recorder.Close();  // before any other client of the process opens
    }
    MustReturnWithin("closing the device after the server went", kCallLimit, [] { CloseAudioDevice(); });

    const struct {
        int entry;
        int32_t responseTime;
        const char* message;
    } opens[] = {
        {waveOut, 2048, "Error! No device driver is present."},
        {directSound, 15, "No sound driver is available for use."},
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(g_deviceNames[o.entry]);
        boxes_.clear();
        g_waveOutDevice = o.entry;
        g_responseTime = o.responseTime;
        bool opened = true;
        MustReturnWithin("opening the device with no server", kCallLimit, [&] { opened = OpenAudioDevice(); });
        EXPECT_FALSE(opened);
        EXPECT_EQ(boxes_, std::vector<std::string>{o.message});
    }

    StartServerAgain();
    if (HasFatalFailure()) return;
    boxes_.clear();
    ToneRecorder recorder("mcrec" + std::to_string(::getpid()));
    ASSERT_TRUE(recorder.Running());
    ExpectTheToneOn(recorder, directSound, 15);
    EXPECT_EQ(boxes_, std::vector<std::string>{});
    MustReturnWithin("closing the device", kCallLimit, [] { CloseAudioDevice(); });
}

// The MIDI output plays to an instrument; its server goes. Every message from
// then on is counted as dropped, none as sent, and the output takes no time to
// flush; on a new server, where the instrument is back, the output opens again
// with the audio output and the instrument hears it.
TEST_P(ServerLossTest, TheMidiOutputCountsItsDropsAndComesBackWithTheAudioOutput) {
    const std::string keys = "mckeys" + std::to_string(::getpid());
    auto peer = std::make_unique<MidiPeer>(keys.c_str());
    ASSERT_TRUE(peer->Running());
    EnumerateMidiDevices();
    const auto out = std::find(g_midiOutNames.begin(), g_midiOutNames.end(), peer->InputName());
    ASSERT_NE(out, g_midiOutNames.end()) << "the instrument's port is not listed";
    g_midiOutDevice = static_cast<int32_t>(out - g_midiOutNames.begin());
    ASSERT_TRUE(OpenMidiOut());
    // The server may lose a period on a busy machine: sent again until heard.
    const auto hears = [](const MidiPeer& p, uint32_t m) {
        for (int i = 0; i < 5; ++i) {
            MidiOutShortMsg(m, MidiProducer::GuiThread);
            MidiOutFlush();
            if (Eventually([&] {
                    const std::vector<uint32_t> got = p.Received();
                    return std::find(got.begin(), got.end(), m) != got.end();
                }, 2s))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(hears(*peer, 0x403C90));

    StopServer();
    peer.reset();  // before any client of the process opens again
    EXPECT_TRUE(Eventually([] { return MidiOutLost(); }, 10s)) << "the output did not learn of its server's end";
    const uint64_t sent = MidiOutSent(), dropped = MidiOutDropped();
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(MidiOutShortMsg(0x003C80, MidiProducer::GuiThread));
    MustReturnWithin("flushing the MIDI output", kCallLimit, [] { MidiOutFlush(); });
    EXPECT_EQ(MidiOutSent(), sent) << "messages that reached no port were counted as sent";
    EXPECT_EQ(MidiOutDropped(), dropped + 10);

    StartServerAgain();
    if (HasFatalFailure()) return;
    // The program's clients whose server went close before any other client
    // of the process opens: the program does so before each client of its
    // own, the instrument's is the test's.
    JackClient::CloseThoseWhoseServerWent();
    peer = std::make_unique<MidiPeer>(keys.c_str());
    ASSERT_TRUE(peer->Running());
    ASSERT_EQ(peer->InputName(), *out) << "the instrument came back under another name";
    g_waveOutDevice = Entry("system", 0);
    g_responseTime = 2048;
    bool opened = false;
    MustReturnWithin("opening the audio device", kCallLimit, [&] { opened = OpenAudioDevice(); });
    EXPECT_TRUE(opened) << ::testing::PrintToString(boxes_);
    EXPECT_TRUE(MidiOutIsOpen());
    EXPECT_FALSE(MidiOutLost());
    EXPECT_TRUE(hears(*peer, 0x403E90)) << "the instrument on the new server did not hear the output";
    MustReturnWithin("closing the MIDI output", kCallLimit, [] { CloseMidiOut(); });
    EXPECT_EQ(boxes_, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(StoppedOrKilled, ServerLossTest, ::testing::Values(SIGTERM, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGKILL ? "Killed" : "Stopped");
                         });

}  // namespace
