// The RtMidi back-end on a JACK server: the program's ports found by their
// names, clock and system real-time messages passing both ways, system
// exclusive kept out, the program's own ports never listed, a client that a
// busy server refused asked for again. Needs a JACK server (skipped without
// one unless MC_REQUIRE_JACK is set): the run's, or for the output opened a
// hundred times, one the test starts.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/thread.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/jack/jack_client.h"
#include "platform/system/client_names.h"
#include "platform/midi/midi.h"
#include "tests/eventually.h"
#include "tests/jack_server.h"
#include "tests/live_audio/midi_peer.h"
#include "tests/run_id.h"

namespace {

using namespace std::chrono_literals;

// What the delivery thread handed over. A message of a take the server ran
// late may still arrive while the test reads or clears them.
std::mutex g_inMutex;
std::vector<uint32_t> g_in;  // under g_inMutex
void Collect(uint32_t message, uint32_t) {
    std::lock_guard<std::mutex> lock(g_inMutex);
    g_in.push_back(message);
}
std::vector<uint32_t> Collected() {
    std::lock_guard<std::mutex> lock(g_inMutex);
    return g_in;
}
void ClearCollected() {
    std::lock_guard<std::mutex> lock(g_inMutex);
    g_in.clear();
}

bool Has(const std::vector<std::string>& names, const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
}

TEST(MidiJack, PortsByNameMessagesBothWaysOwnPortsHidden) {
    MidiPeer peer("mc_midi_peer");
    if (!peer.Running()) {
        if (std::getenv("MC_REQUIRE_JACK")) FAIL() << "no JACK server";
        GTEST_SKIP() << "no JACK server";
    }
    const MidiPortList ins = MidiListInputs();
    const MidiPortList outs = MidiListOutputs();
    EXPECT_EQ(ins.error, 0u);
    ASSERT_TRUE(Has(ins.names, peer.OutputName()));
    ASSERT_TRUE(Has(outs.names, peer.InputName()));

    uint32_t started;
    ASSERT_EQ(MidiInOpen(peer.OutputName(), Collect, started), MidiOpenResult::Ok);
    ASSERT_EQ(MidiOutOpen(peer.InputName()), MidiOpenResult::Ok);
    // The program's own ports exist now, connected to the peer, each on the
    // client of its role (JACK numbers a name on while another client still
    // has it), and are still not listed.
    // A connection shows once the server has run a period after it (on a
    // busy machine, a while later).
    EXPECT_TRUE(Eventually([&] { return !peer.OutputConnections().empty() && !peer.InputConnections().empty(); }));
    EXPECT_EQ(peer.OutputConnections(), std::vector<std::string>{"Morvel Canopy MIDI In:MIDI IN"});
    const std::vector<std::string> out = peer.InputConnections();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rfind("Morvel Canopy MIDI Out", 0), 0u) << out[0];
    EXPECT_TRUE(IsOwnClientPort(out[0])) << out[0];
    for (const auto& n : MidiListInputs().names) EXPECT_EQ(n.find("Morvel Canopy"), std::string::npos) << n;
    for (const auto& n : MidiListOutputs().names) EXPECT_EQ(n.find("Morvel Canopy"), std::string::npos) << n;

    const std::vector<uint32_t> sent = {0xF8, 0x00F0, 0xFE, 0x407F90, 0x1040F2, 0xFA, 0xF8, 0xFC, 0x05C1, 0x3C80};
    std::vector<uint32_t> expected = sent;
    expected.erase(expected.begin() + 1);  // the system exclusive
    // A server that fails to run a period on a busy machine loses its MIDI:
    // a take during which it reported such a period is taken again.
    std::vector<uint32_t> in, back;
    for (int take = 0; take < 6; ++take) {
        const int xruns = peer.Xruns();
        MidiInFlush();
        ClearCollected();
        const size_t from = peer.Received().size();
        for (uint32_t m : sent) peer.Send(m);
        ASSERT_TRUE(Eventually([&] { return peer.AllSent(); }, 2s));
        Eventually([&] {
            MidiInFlush();
            return Collected().size() >= expected.size();
        }, 2s);
        std::this_thread::sleep_for(20ms);
        MidiInFlush();
        in = Collected();

        for (uint32_t m : expected) MidiOutShortMsg(m, MidiProducer::MidiThread);
        MidiOutFlush();
        Eventually([&] { return peer.Received().size() >= from + expected.size(); }, 2s);
        std::this_thread::sleep_for(20ms);
        const std::vector<uint32_t> all = peer.Received();
        back.assign(all.begin() + long(from), all.end());
        if ((in == expected && back == expected) || peer.Xruns() == xruns) break;
    }
    EXPECT_EQ(in, expected);
    EXPECT_EQ(back, expected);

    MidiInClose();
    MidiOutClose();
    const size_t after = Collected().size();
    peer.Send(0x403C90);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(Collected().size(), after);
}

// A JACK server of the test's own, which the clients the test opens find by
// its name in the environment as long as it runs.
class OwnServer {
public:
    OwnServer() : server_(RunName("midi"), 1024) {
        if (!server_.Name().empty()) named_.emplace(server_.Name());
    }
    bool Running() const { return !server_.Name().empty(); }
    // Why the server did not come up, when jackd is there.
    const std::string& Failure() const { return server_.Failure(); }

private:
    JackServer server_;
    std::optional<DefaultServerNamed> named_;
};

// An output on JACK opened, used and closed a hundred times: no close may
// free what the client's process thread still uses, and the output works
// after the last reopening. On a server of its own: the hundred clients would
// show in the port lists of the tests that read the run's server, and so the
// test runs beside the other tests, not alone.
TEST(MidiJack, AnOutputClosedAndOpenedAgainAndAgainKeepsWorking) {
    const OwnServer server;
    if (!server.Running()) {
        if (!server.Failure().empty()) FAIL() << server.Failure();
        if (std::getenv("MC_REQUIRE_JACK")) FAIL() << "jackd not found";
        GTEST_SKIP() << "no jackd to start a server with";
    }
    MidiPeer peer("mc_midi_reopen");
    ASSERT_TRUE(peer.Running()) << "the peer cannot open a client on the test's own server";
    for (int round = 0; round < 100; ++round) {
        ASSERT_EQ(MidiOutOpen(peer.InputName()), MidiOpenResult::Ok) << round;
        MidiOutShortMsg(0xF8, MidiProducer::GuiThread);
        MidiOutFlush();
        MidiOutClose();
    }
    ASSERT_EQ(MidiOutOpen(peer.InputName()), MidiOpenResult::Ok);
    // The server may lose a period on a busy machine: sent again until heard.
    const uint32_t note = 0x403C90;
    const auto heard = [&] {
        const std::vector<uint32_t> got = peer.Received();
        return std::find(got.begin(), got.end(), note) != got.end();
    };
    for (int i = 0; i < 5 && !heard(); ++i) {
        MidiOutShortMsg(note, MidiProducer::GuiThread);
        MidiOutFlush();
        Eventually(heard, 2s);
    }
    EXPECT_TRUE(heard());
    MidiOutClose();
}

// The ports of the program's MIDI output's client on the server (under its
// name, or a name JACK numbered on).
std::vector<std::string> OutputClientPorts() {
    std::vector<std::string> names;
    jack_client_t* lister = jack_client_open("mc_midi_lister", JackNoStartServer, nullptr);
    if (lister == nullptr) return {"(no client to look with)"};
    const char** ports = jack_get_ports(lister, nullptr, nullptr, 0);
    for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i)
        if (std::string(ports[i]).rfind(kMidiOutClientName, 0) == 0) names.emplace_back(ports[i]);
    jack_free(ports);
    jack_client_close(lister);
    return names;
}

// A closed output leaves the server: its client closes with its port, which
// is no longer connected to the port it played to. One that stayed open
// would die with the program instead of closing.
TEST(MidiJack, AClosedOutputLeavesTheServer) {
    MidiPeer peer("mc_midi_close");
    if (!peer.Running()) {
        if (std::getenv("MC_REQUIRE_JACK")) FAIL() << "no JACK server";
        GTEST_SKIP() << "no JACK server";
    }
    ASSERT_EQ(MidiOutOpen(peer.InputName()), MidiOpenResult::Ok);
    EXPECT_TRUE(Eventually([&] { return peer.InputConnections().size() == 1; }));
    EXPECT_EQ(OutputClientPorts().size(), 1u);
    MidiOutShortMsg(0xF8, MidiProducer::GuiThread);
    MidiOutFlush();
    MidiOutClose();
    EXPECT_TRUE(Eventually([&] { return OutputClientPorts().empty() && peer.InputConnections().empty(); }, 5s))
        << "the closed output is still on the server: " << ::testing::PrintToString(OutputClientPorts())
        << ", connected to the peer: " << ::testing::PrintToString(peer.InputConnections());
}

// How many times a peer has received a message.
long TimesReceived(const MidiPeer& p, uint32_t m) {
    const std::vector<uint32_t> got = p.Received();
    return std::count(got.begin(), got.end(), m);
}

// Closing an output and opening another sends to the new one alone; the
// first, opened again, hears the program again, and the second no more.
TEST(MidiJack, AnOutputSwitchedBetweenTwoPortsSendsToTheOpenOneAlone) {
    MidiPeer a("mc_midi_switch_a"), b("mc_midi_switch_b");
    if (!a.Running() || !b.Running()) {
        if (std::getenv("MC_REQUIRE_JACK")) FAIL() << "no JACK server";
        GTEST_SKIP() << "no JACK server";
    }
    // Opens the output on to's port and sends m until to hears it (the server
    // may lose a period on a busy machine), then waits a little for anything
    // that also reached the other peer, and closes.
    const auto sendTo = [&](const MidiPeer& to, uint32_t m) {
        ASSERT_EQ(MidiOutOpen(to.InputName()), MidiOpenResult::Ok);
        for (int i = 0; i < 5 && TimesReceived(to, m) == 0; ++i) {
            MidiOutShortMsg(m, MidiProducer::GuiThread);
            MidiOutFlush();
            Eventually([&] { return TimesReceived(to, m) > 0; }, 2s);
        }
        std::this_thread::sleep_for(50ms);
        MidiOutClose();
    };
    sendTo(a, 0x403C90);
    sendTo(b, 0x403D90);
    sendTo(a, 0x403E90);
    EXPECT_EQ(TimesReceived(a, 0x403C90), 1);
    EXPECT_EQ(TimesReceived(a, 0x403D90), 0);
    EXPECT_EQ(TimesReceived(a, 0x403E90), 1);
    EXPECT_EQ(TimesReceived(b, 0x403C90), 0);
    EXPECT_EQ(TimesReceived(b, 0x403D90), 1);
    EXPECT_EQ(TimesReceived(b, 0x403E90), 0);
}

// The next thread the JACK library starts in this process begins late, as a
// thread may on a machine busy enough (a sanitizer's build among many tests):
// the client it listens for is refused by its server, which answered.
std::atomic<int> g_lateStartMs{0};
struct LateStart {
    void* (*routine)(void*);
    void* arg;
    int ms;
};
// The library cancels a thread it gave up on while it still sleeps here: the
// address checker's marks on this frame's stack would outlive it, so the
// frame has none.
__attribute__((no_sanitize("address"))) void* StartLate(void* start) {
    auto* s = static_cast<LateStart*>(start);
    void* (*routine)(void*) = s->routine;
    void* arg = s->arg;
    timespec pause{s->ms / 1000, (s->ms % 1000) * 1000000L};
    delete s;
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    return routine(arg);
}
int CreateLate(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg) {
    return pthread_create(thread, attr, StartLate, new LateStart{routine, arg, g_lateStartMs.exchange(0)});
}
class NextJackThreadStartsLate {
public:
    NextJackThreadStartsLate() {
        jack_set_thread_creator(CreateLate);
        g_lateStartMs = 1500;
    }
    ~NextJackThreadStartsLate() {
        g_lateStartMs = 0;
        jack_set_thread_creator(pthread_create);
    }
};

// A server that answers but refuses a client is asked again: the program's
// listing finds the ports, and its clients open, where the first opening was
// refused. Without a second asking, the listing is empty and the port can't
// be opened (seen under the thread checker on a loaded machine).
TEST(MidiJack, AClientRefusedByABusyServerIsAskedAgain) {
    MidiPeer peer("mc_midi_busy");
    if (!peer.Running()) {
        if (std::getenv("MC_REQUIRE_JACK")) FAIL() << "no JACK server";
        GTEST_SKIP() << "no JACK server";
    }
    {
        // What the server does with a client whose listener starts late.
        NextJackThreadStartsLate late;
        jack_status_t status{};
        jack_client_t* refused = jack_client_open("mc_midi_refused", JackNoStartServer, &status);
        if (refused != nullptr) jack_client_close(refused);
        ASSERT_EQ(refused, nullptr) << "the server took a client whose listener started late";
        ASSERT_NE(status & JackServerError, 0) << std::hex << status;
    }
    {
        NextJackThreadStartsLate late;
        EXPECT_TRUE(Has(MidiListInputs().names, peer.OutputName()));
    }
    {
        NextJackThreadStartsLate late;
        EXPECT_NE(JackClient::Open("mc_midi_asked_again"), nullptr);
    }
}

}  // namespace
