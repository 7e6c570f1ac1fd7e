// Real-time output on a sound server: the engine's test tone played for two
// seconds through a waveOut-style and a DirectSound-style device (notify and
// poll paths) and recorded through the server; a connection made to the
// program's output ports kept, with their names, when the device is opened
// again, also on another program's client, to which the program's own
// connections then move.
//
// The tests play on a JACK server of their own (tests/jack_server.h) with the
// dummy driver at 44,100 Hz and 1,024-frame periods: on a busy machine a
// server without real-time scheduling runs shorter periods late again and
// again, and a take with a late period is played again. Without jackd the tests are
// skipped, unless MC_REQUIRE_JACK is set, when they fail.
//
// Each take is judged in time (tests/live_audio/take_judge.h): every buffer
// the program counts late, every gap in the recording and every xrun the
// server reports carries its time, and is the machine's doing only when a
// stall of the machine (tests/live_audio/machine_watch.h) fell in the time
// the program had for it (or just before, when the program catches up after
// it); the take is then played again. One late event that no stall explains
// is the program's fault and fails the test at once, and so is a take in
// which the program's own real-time threads ran more than their load budget
// of half the kernel's real-time period on a processor, or as much as the
// kernel lets them run before it throttles them. A take in which nothing went
// late is judged by its recording, stalls or not. When the machine explained
// every take, the test is skipped with the figures. The suite's closing note
// counts the takes, the planted hold's apart.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render.h"
#include "engine/tables.h"
#include "host/audio_device.h"
#include "host/render_paths.h"
#include "platform/audio/audio_backend.h"
#include "platform/jack/server_buffer_reads.h"
#include "platform/system/threads.h"
#include "shared/message_box.h"
#include "shared/render_call.h"
#include "shared/settings.h"
#include "tests/jack_server.h"
#include "tests/run_id.h"
#include "tests/live_audio/graph_sync.h"
#include "tests/live_audio/machine_watch.h"
#include "tests/live_audio/own_process.h"
#include "tests/live_audio/take_judge.h"
#include "tests/live_audio/tone_reading.h"

namespace {

constexpr size_t kMaxFrames = 44100 * 6;

// A JACK client with two input ports that records what our output plays,
// and when: the steady-clock time of each period's call (after the program's
// client has run in that period), and of each xrun the server reported. It
// also holds the server's graph for a test, and tells when the graph is
// settled (tests/live_audio/graph_sync.h).
struct Recorder {
    static constexpr size_t kMaxPeriods = 4096;
    static constexpr size_t kMaxXruns = 256;

    jack_client_t* client = nullptr;
    jack_port_t* in[2] = {nullptr, nullptr};
    std::vector<uint32_t> frames = std::vector<uint32_t>(kMaxFrames);
    std::atomic<size_t> count{0};
    std::atomic<bool> recording{false};
    // Each recorded period: its first frame and when it was called.
    std::array<std::atomic<size_t>, kMaxPeriods> periodFrame{};
    std::array<std::atomic<long>, kMaxPeriods> periodUs{};
    std::atomic<size_t> periods{0};
    std::array<std::atomic<long>, kMaxXruns> xrunUs{};
    std::atomic<int> xruns{0};
    std::string name;
    GraphSync sync;

    static int Xrun(void* arg) {
        auto* r = static_cast<Recorder*>(arg);
        const long now = SteadyUs();
        const auto i = static_cast<size_t>(r->xruns.fetch_add(1, std::memory_order_relaxed));
        if (i < kMaxXruns) r->xrunUs[i].store(now, std::memory_order_relaxed);
        return 0;
    }

    static int Process(jack_nframes_t n, void* arg) {
        auto* r = static_cast<Recorder*>(arg);
        r->sync.InProcess();
        if (!r->recording.load(std::memory_order_acquire)) return 0;
        const long now = SteadyUs();
        const auto* l = static_cast<const float*>(jack_port_get_buffer(r->in[0], n));
        const auto* rt = static_cast<const float*>(jack_port_get_buffer(r->in[1], n));
        size_t c = r->count.load(std::memory_order_relaxed);
        const size_t p = r->periods.load(std::memory_order_relaxed);
        if (p < kMaxPeriods) {
            r->periodFrame[p].store(c, std::memory_order_relaxed);
            r->periodUs[p].store(now, std::memory_order_relaxed);
            r->periods.store(p + 1, std::memory_order_release);
        }
        uint32_t* const out = r->frames.data();
        // The loop reads nothing but the two buffers (its writes are checked).
        MC_SERVER_BUFFER_READS_BEGIN();
        for (jack_nframes_t i = 0; i < n && c < kMaxFrames; ++i, ++c) {
            const auto left = static_cast<int16_t>(std::lrintf(l[i] * 32768.0f));
            const auto right = static_cast<int16_t>(std::lrintf(rt[i] * 32768.0f));
            out[c] = static_cast<uint16_t>(left) | (static_cast<uint32_t>(static_cast<uint16_t>(right)) << 16);
        }
        MC_SERVER_BUFFER_READS_END();
        r->count.store(c, std::memory_order_release);
        return 0;
    }

    // When the period that recorded frame `f` was called; 0 when none did.
    long FrameUs(size_t f) const {
        long at = 0;
        const size_t n = std::min(periods.load(std::memory_order_acquire), kMaxPeriods);
        for (size_t p = 0; p < n && periodFrame[p].load(std::memory_order_relaxed) <= f; ++p)
            at = periodUs[p].load(std::memory_order_relaxed);
        return at;
    }
};

Recorder* g_recorder = nullptr;
std::string g_clientName;  // the program's client on the server

// Called by the audio layer after it has opened a stream on the server and
// before it starts it: our output ports go to the recorder.
void ConnectRecorder(const std::string& clientName) {
    const std::string pattern = "^" + clientName + ":";
    const char** ports = jack_get_ports(g_recorder->client, pattern.c_str(), nullptr, JackPortIsOutput);
    if (ports == nullptr) return;
    for (int i = 0; i < 2 && ports[i] != nullptr; ++i)
        jack_connect(g_recorder->client, ports[i], jack_port_name(g_recorder->in[i]));
    jack_free(ports);
}

// Called, as ConnectRecorder is, between the opening of a stream and its
// start: connects the left output port to the recorder's left input, the way
// a patchbay connects a program's ports as soon as they appear.
void PatchbayConnectsLeft(const std::string& clientName) {
    const std::string pattern = "^" + clientName + ":";
    const char** ports = jack_get_ports(g_recorder->client, pattern.c_str(), nullptr, JackPortIsOutput);
    if (ports == nullptr) return;
    if (ports[0] != nullptr) jack_connect(g_recorder->client, ports[0], jack_port_name(g_recorder->in[0]));
    jack_free(ports);
}

int16_t Left(uint32_t w) { return static_cast<int16_t>(w & 0xFFFF); }

const cpu_set_t g_processCpus = ProcessCpus();

// The server's period: long enough that a busy machine runs it on time (at
// 128 frames, 2.9 ms, with other work on two processors, most takes had an
// xrun of the server's own).
constexpr int kServerPeriod = 1024;

// The tests' own server, started before the first client of the process
// opens and stopped at the test program's end, after the program's clients
// have closed (below); why the tests cannot play, when jackd is there but the
// server or the recorder did not come up.
JackServer* g_server = nullptr;
std::string g_setupFailure;

// The end of the test program, after every suite (the MIDI ones on the test
// command's server too): the program's clients on the servers close as its
// own end closes them, render threads first, then the audio back-end (the
// kept output, the routing client, the audio library's client). Then the
// tests' own server, which has no client of the program left, is stopped
// and ends by itself, cleanly.
class CloseClientsAtTheEnd : public ::testing::Environment {
public:
    void TearDown() override {
        EndRenderThreads();
        ClosePortAudio();
        if (g_server == nullptr) return;
        if (const std::string name = g_server->Name(); !name.empty()) {
            const int left = jack_registry::ClientsOf(jack_registry::Where(), name.c_str());
            EXPECT_EQ(left, 0) << "the test program still has clients on " << name << " after closing the audio back-end";
            g_server->Stop();
            EXPECT_TRUE(g_server->EndedCleanly())
                << name << " did not end cleanly when stopped (wait status " << g_server->Ended().status << ", "
                << g_server->Ended().leftovers << " leftovers freed by its guard)";
        }
        delete g_server;
        g_server = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const g_closeClientsAtTheEnd =
    ::testing::AddGlobalTestEnvironment(new CloseClientsAtTheEnd);

// The server runs without real-time scheduling of its own; its threads are
// raised here where the system allows, below the audio threads. A thread of
// the program that holds a processor then cannot hold the server off while
// another processor is free (the scheduler moves the server there). Still,
// an xrun the server reports is judged like a late buffer of the program's:
// the machine's doing only with a stall at its time. Threads the server
// starts later take the priority of the thread that starts them.
void RaiseServer(pid_t pid) {
    if (pid <= 0) return;
    sched_param sp{};
    sp.sched_priority = sched_get_priority_max(SCHED_RR) - 20;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        sched_setscheduler(std::stoi(task.path().filename().string()), SCHED_RR, &sp);
}

// A number from a file of /proc, or `otherwise`.
long ProcNumber(const char* path, long otherwise) {
    const std::string text = ReadProcFile(path);
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? otherwise : n;
}

// Figures of the suite's takes, for its closing note: how they were judged
// (the planted hold's apart), and the most the program's own real-time
// threads ran on one processor in a second.
TakeTally g_tally;
take_judge::OwnLoad g_heaviestOwnLoad;

class LiveOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string pid = std::to_string(getpid());
        if (g_server == nullptr) {
            g_server = new JackServer(RunName("live"), kServerPeriod);
            // The audio library and the recorder find the server by this name.
            if (!g_server->Name().empty()) setenv("JACK_DEFAULT_SERVER", g_server->Name().c_str(), 1);
            RaiseServer(g_server->Pid());
        }
        if (g_server->Name().empty()) {
            g_setupFailure = g_server->Failure();
            return;
        }
        auto* r = new Recorder;
        r->name = "mcrec" + pid;
        jack_status_t status;
        r->client = jack_client_open(r->name.c_str(), JackNoStartServer, &status);
        if (r->client == nullptr) {
            g_setupFailure = "the recorder cannot open a client on " + g_server->Name() + " (status " +
                             std::to_string(static_cast<int>(status)) + ")";
            delete r;
            return;
        }
        r->in[0] = jack_port_register(r->client, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        r->in[1] = jack_port_register(r->client, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        r->sync.Register(r->client);
        jack_set_process_callback(r->client, Recorder::Process, r);
        jack_set_xrun_callback(r->client, Recorder::Xrun, r);
        jack_activate(r->client);
        // The server does not raise its clients' threads; the recorder's is
        // raised where the system allows, as the audio layer raises its own.
        sched_param sp{};
        sp.sched_priority = sched_get_priority_max(SCHED_RR) - 10;
        pthread_setschedparam(jack_client_thread_id(r->client), SCHED_RR, &sp);
        g_recorder = r;
        g_clientName = "mcout" + pid;
        SetAudioClientName(g_clientName);
        SetAudioStreamOpenedHook(ConnectRecorder);
        BuildEngineTables();
        CreateRenderThreads();
        EnumerateAudioDevices();
    }

    static void TearDownTestSuite() {
        std::fprintf(stderr,
                     "live output takes: %s; the program's real-time threads ran at most %ld ms of a second (%s)\n",
                     ClosingNote(g_tally).c_str(), (g_heaviestOwnLoad.ranUs + 500) / 1000,
                     (g_heaviestOwnLoad.who.empty() ? "on processor " + std::to_string(g_heaviestOwnLoad.cpu)
                                                    : "one thread, " + g_heaviestOwnLoad.who)
                         .c_str());
        if (g_recorder == nullptr) return;
        SetAudioStreamOpenedHook(nullptr);  // later suites of this process play without a recorder
        jack_client_close(g_recorder->client);
        delete g_recorder;
        g_recorder = nullptr;
    }

    void SetUp() override {
        if (g_recorder == nullptr) {
            if (!g_setupFailure.empty()) FAIL() << g_setupFailure;
            if (std::getenv("MC_REQUIRE_JACK") != nullptr) FAIL() << "jackd not found: no JACK server to play on";
            GTEST_SKIP() << "no jackd to start a server with";
        }
        SetMessageBoxHandler([](const std::string& text, unsigned, unsigned) {
            ADD_FAILURE() << "message box: " << text;
            return 1;
        });
    }

    void TearDown() override { SetMessageBoxHandler(nullptr); }

    // The program's output ports on the server, by name.
    static std::vector<std::string> OurPorts() {
        std::vector<std::string> names;
        const std::string pattern = "^" + g_clientName + ":";
        const char** ports = jack_get_ports(g_recorder->client, pattern.c_str(), nullptr, JackPortIsOutput);
        for (int i = 0; ports != nullptr && ports[i] != nullptr; ++i) names.push_back(ports[i]);
        jack_free(ports);
        return names;
    }

    // What each of `ports` is connected to, sorted.
    using Routing = std::vector<std::vector<std::string>>;
    static Routing Connections(const std::vector<std::string>& ports) {
        Routing all;
        for (const std::string& name : ports) {
            std::vector<std::string>& to = all.emplace_back();
            jack_port_t* port = jack_port_by_name(g_recorder->client, name.c_str());
            const char** other = port != nullptr ? jack_port_get_all_connections(g_recorder->client, port) : nullptr;
            for (int i = 0; other != nullptr && other[i] != nullptr; ++i) to.push_back(other[i]);
            jack_free(other);
            std::sort(to.begin(), to.end());
        }
        return all;
    }

    // The same, once the server has taken in every change made so far (a
    // look right after a change can show the graph from before it).
    static Routing SettledConnections(const std::vector<std::string>& ports) {
        EXPECT_TRUE(g_recorder->sync.Settle()) << "the server took no change of connections in for ten seconds";
        return Connections(ports);
    }

    static int Entry(const std::string& name, int directSound) {
        for (int i = 0; i < g_deviceCount; ++i)
            if (g_deviceNames[i] == name && g_deviceIsDirectSound[i] == directSound) return i;
        return -1;
    }

    // One way of playing: the device's entry and response time; the time
    // the program has to fill a buffer once it may (a DirectSound-style
    // half, a waveOut-style buffer); how long a take plays, and how much of
    // the tone's start the recording is compared with (the rest of the take
    // is left for the server's latency and the device's closing).
    struct Way {
        int entry;
        int32_t responseTime;
        uint32_t deadlineMs;
        int playMs = 2000;
        size_t compare = 44100 * 3 / 2;
    };

    static constexpr long kPeriodUs = kServerPeriod * 1000000L / 44100;

    // A late event is the machine's doing when it held a processor for 40 %
    // of the shortest deadline in play or longer: of the server's period,
    // and of the way's deadline. Two such stalls, one on the thread that
    // moves the play cursor and one on the thread that fills the buffer,
    // still leave the program a fifth of its deadline.
    static long StallLimitUs(const Way& way) {
        return std::min<long>(kPeriodUs, way.deadlineMs * 1000L) * 2 / 5;
    }

    // How many takes a test plays at most before it gives up judging (each
    // lasts some two seconds): on a machine that stalls for tens of
    // milliseconds every few seconds, most takes have nothing late in them.
    static constexpr int kTries = 10;

    // Plays the test tone the way given until a take in which nothing went
    // late (see PlayTakes), and expects its recording to hold the tone after
    // `leading` frames of silence or more (ExpectTone). A take with a late
    // event that is the program's fails the test at once; when the machine
    // explained every take, the test is skipped with the figures.
    static void Play(const Way& way, uint32_t leading) {
        const ToneReader reader(Tone(way.compare + 2));
        Played played = PlayTakes(way, reader);
        g_tally.Count(played);
        if (played.last.verdict == Verdict::Skipped) {
            std::fprintf(stderr, "%s\n", played.last.why.c_str());
            GTEST_SKIP() << played.last.why;
        }
        if (!played.frames) {
            ADD_FAILURE() << played.last.why;
            return;
        }
        std::fprintf(stderr, "take %d judged%s\n", played.takes,
                     played.takes == 1 ? "" : ", after takes the machine explained");
        ExpectTone(*played.frames, leading, way.compare, reader);
    }

    // The engine's test tone from its start, `frames` frames (the first two
    // silent: level 0, then phase 0), rendered while no device plays.
    static std::vector<uint32_t> Tone(size_t frames) {
        std::vector<uint32_t> tone(frames);
        g_testSignal = 1;
        g_testToneLevel = 0;
        g_testTonePhase = 0;
        for (size_t done = 0; done < tone.size();) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(tone.size() - done, 8192));
            g_renderOut = tone.data() + done;
            g_renderFrames = n;
            g_renderPeriodPos = 0;
            RenderBlock();
            done += n;
        }
        g_testSignal = 0;
        g_testToneLevel = 0;
        return tone;
    }

    // Plays takes the way given until one is judged (JudgeTakes, at most
    // kTries), each read against the tone by `reader`; `whilePlaying`, when
    // given, runs on the calling thread in each take once the device has
    // opened.
    static Played PlayTakes(const Way& way, const ToneReader& reader, const std::function<void()>& whilePlaying = {}) {
        Played played = JudgeTakes(
            kTries, StallLimitUs(way), [&](int) { return PlayOnce(way, reader, whilePlaying); },
            [](int attempt, const std::string& why) {
                std::fprintf(stderr, "take %d of at most %d explained by the machine, played again: %s\n", attempt,
                             kTries, why.c_str());
            });
        return played;
    }

    // Lines of the server's log that say a client was late.
    static bool SaysClientLate(const std::string& line) {
        return line.find(" was not finished") != std::string::npos ||
               line.find(" finished after") != std::string::npos;
    }

    static Take PlayOnce(const Way& way, const ToneReader& reader, const std::function<void()>& whilePlaying) {
        Take take;
        const auto xrunsBefore = static_cast<size_t>(g_recorder->xruns.load());
        // The server's lines that name a client late, each with the span
        // between the two looks at the log that found it.
        std::vector<LateEvent> serverLines;
        std::vector<std::string> said;
        size_t logAt = g_server->LogSize();
        StallWatch watch(g_processCpus);
        NeighbourWatch neighbours(g_processCpus, watch.Tids(), [&](long fromUs, long toUs) {
            const std::string text = g_server->Log(logAt);
            const size_t whole = text.rfind('\n');
            if (whole == std::string::npos) return;
            logAt += whole + 1;
            std::istringstream lines(text.substr(0, whole + 1));
            for (std::string line; std::getline(lines, line);)
                if (SaysClientLate(line)) {
                    const std::string who = ServerLineClient(line, g_clientName, g_recorder->name);
                    serverLines.push_back(
                        {"the server found a client late (" + line + "; " + who + ")", fromUs, toUs, kPeriodUs});
                    said.push_back(line + " (" + who + ")");
                }
        });
        g_testSignal = 1;
        g_testToneLevel = 0;
        g_testTonePhase = 0;
        g_waveOutDevice = way.entry;
        g_responseTime = way.responseTime;
        g_recorder->count = 0;
        g_recorder->periods = 0;
        g_recorder->recording = true;
        take.startUs = SteadyUs();
        EXPECT_TRUE(OpenAudioDevice());
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(way.playMs);
        if (whilePlaying) whilePlaying();
        std::this_thread::sleep_until(end);

        // What the program counted late, with the time it had for each: a
        // half of the buffer, from the moment it was free; the pump's queue
        // (two server periods and a margin, which the pump keeps full); a
        // waveOut-style buffer, handed back a period before the other one
        // begins to play.
        const long deadlineUs = way.deadlineMs * 1000L;
        const long queueUs = (2 * kServerPeriod + 128) * 1000000L / 44100;
        const auto add = [&take](const std::vector<uint64_t>& times, const char* what, long windowUs) {
            for (const uint64_t ns : times) {
                const auto us = static_cast<long>(ns / 1000);
                take.late.push_back({what, us, us, windowUs});
            }
        };
        const bool pumped = g_pSoundBuffer != nullptr;
        if (pumped) {
            const SoundBufferLateTimes times = GetSoundBufferLateTimes(g_pSoundBuffer);
            add(times.lateHalves, "a half of the buffer played before it was written", deadlineUs);
            add(times.queueUnderruns, "a period of the server found the pump's queue short", queueUs);
        }
        if (g_hWaveOut != nullptr)
            add(waveOutUnderrunTimes(g_hWaveOut), "a period of the server found no buffer queued",
                deadlineUs + kPeriodUs);
        const size_t beforeClose = g_recorder->count.load();
        CloseAudioDevice();
        const long closedUs = SteadyUs();
        g_recorder->recording = false;
        g_testSignal = 0;
        const size_t n = g_recorder->count.load();
        take.frames.assign(g_recorder->frames.begin(), g_recorder->frames.begin() + static_cast<long>(n));
        // The server's xrun reports come through its notification thread. The
        // watches go on meanwhile, so that the time before a late report is
        // watched too.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        take.holds = neighbours.Holds();
        // The process's real-time threads: the program's, and the recorder's
        // (which copies a period in a few microseconds).
        take.ownRuns = neighbours.OwnRuns();
        take.rtPeriodUs = ProcNumber("/proc/sys/kernel/sched_rt_period_us", take.rtPeriodUs);
        take.rtRuntimeUs = ProcNumber("/proc/sys/kernel/sched_rt_runtime_us", take.rtRuntimeUs);
        take.watcherPriority = sched_get_priority_max(SCHED_RR);
        const take_judge::OwnLoad load = take_judge::HeaviestOwnLoad(take);
        if (load.ranUs > g_heaviestOwnLoad.ranUs) g_heaviestOwnLoad = load;
        const std::vector<Hold> stalls = watch.Stalls();
        take.holds.insert(take.holds.end(), stalls.begin(), stalls.end());
        std::stable_sort(take.holds.begin(), take.holds.end(),
                         [](const Hold& a, const Hold& b) { return a.fromUs < b.fromUs; });
        take.watchersRealTime = watch.RealTime();
        take.watchersWhy = watch.Why();

        // What the server said, and the xruns it reported, of the time the
        // device played: a report comes at most a period after the period
        // that ran late (later reports are of periods after the device
        // closed, when the program no longer played), and none made before
        // the device opened is of it (a late report of the take before).
        for (size_t i = 0; i < serverLines.size(); ++i)
            if (serverLines[i].fromUs <= closedUs && serverLines[i].toUs >= take.startUs) {
                take.late.push_back(serverLines[i]);
                take.serverSaid += said[i] + "\n";
            }
        const size_t xruns = std::min(static_cast<size_t>(g_recorder->xruns.load()), Recorder::kMaxXruns);
        for (size_t i = xrunsBefore; i < xruns; ++i) {
            const long at = g_recorder->xrunUs[i].load();
            if (at - kPeriodUs <= closedUs && at >= take.startUs)
                take.late.push_back({"the server reported an xrun", at - kPeriodUs, at, kPeriodUs});
        }

        // Each gap in the recording: the period that recorded its first frame,
        // late from that period's start. The program had its deadline for it
        // before the frame left the buffer: the server's period before it was
        // recorded and, on the DirectSound-style paths, the pump's queue,
        // which grows to three times its length while the server takes no
        // frames and drains slowly after (a frame recorded after a stall of
        // the server left the buffer up to three queues before).
        const std::vector<uint32_t> played(take.frames.begin(), take.frames.begin() + static_cast<long>(beforeClose));
        const ToneReading reading = reader.Read(played, way.compare);
        for (const auto& [first, last] : reading.gaps) {
            const long at = g_recorder->FrameUs(first);
            take.late.push_back({"the recording departs from the tone for " + std::to_string(last - first) +
                                     " frames from frame " + std::to_string(first),
                                 at == 0 ? take.startUs : at - kPeriodUs, at == 0 ? SteadyUs() : at,
                                 deadlineUs + kPeriodUs + (pumped ? 3 * queueUs : 0)});
        }
        return take;
    }

    // The recording of a take in which nothing went late holds leading
    // silence of at least `leading` frames, then the engine's test tone from
    // its first frame on: the 640-frame fade-in and then the steady 440 Hz
    // tone, `compare` frames in all (gaps in them would have made the take
    // late: see PlayOnce).
    static void ExpectTone(const std::vector<uint32_t>& rec, uint32_t leading, size_t compare,
                           const ToneReader& reader) {
        size_t onset = 0;
        while (onset < rec.size() && rec[onset] == 0) ++onset;
        ASSERT_LT(onset, rec.size()) << "nothing was heard";
        EXPECT_GE(onset, leading) << "leading silence";
        ASSERT_GE(rec.size(), onset + compare) << "recording too short";
        const ToneReading reading = reader.Read(rec, compare);
        EXPECT_EQ(reading.compared, compare);
        EXPECT_TRUE(reading.gaps.empty()) << "the output differs from the tone (gap or repeat) at frame "
                                          << reading.gaps.front().first;

        // Level and frequency from the recording alone, after the fade-in, over
        // the whole half seconds that follow it: amplitude 0x50000000 / 2^18 =
        // 5,120; 440 cycles a second.
        int peak = 0;
        int crossings = 0;
        const size_t from = onset + 640;
        const size_t frames = (compare - 640) / 22050 * 22050;
        ASSERT_GE(frames, 22050u);
        for (size_t i = from; i < from + frames; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(Left(rec[i]))));
            if (Left(rec[i - 1]) < 0 && Left(rec[i]) >= 0) ++crossings;
        }
        EXPECT_GE(peak, 5110);
        EXPECT_LE(peak, 5120);
        EXPECT_NEAR(crossings, static_cast<int>(frames / 22050 * 220), 1);
    }
};

TEST_F(LiveOutputTest, DeviceListHoldsTheServerAsBothKinds) {
    EXPECT_EQ(g_deviceNames[0], "Microsoft Wave Mapper");
    EXPECT_GE(Entry("system", 0), 1);
    EXPECT_GE(Entry("Primary Sound Driver", 1), 1);
    EXPECT_GE(Entry("system (DirectX)", 1), 1);
    // Each kind lists the server under a name of its own.
    EXPECT_EQ(Entry("system", 1), -1);
    EXPECT_EQ(Entry("system (DirectX)", 0), -1);
}

TEST_F(LiveOutputTest, WaveOutPlaysTheToneAfterTwoBuffers) {
    Play({0, 2048, 2048 / 44}, 2 * 2048);  // a buffer plays 46 ms
}

TEST_F(LiveOutputTest, DirectSoundNotifyPathPlaysTheToneAfterOneHalf) {
    Play({Entry("Primary Sound Driver", 1), 15, 50}, 2200);  // 50 ms halves
}

// The longest halves of the polling path (40 ms), and short ones (10 ms),
// whose takes last one second.
TEST_F(LiveOutputTest, DirectSoundPollPathPlaysTheToneAfterOneHalf) {
    const struct {
        int32_t index;
        int playMs;
        size_t compare;
    } cases[] = {{14, 2000, 44100 * 3 / 2}, {8, 1000, 44100 * 3 / 4}};
    for (const auto& c : cases) {
        const uint32_t ms = g_directSoundLatencyMs[c.index];
        SCOPED_TRACE(std::to_string(ms) + " ms halves");
        Play({Entry("Primary Sound Driver", 1), c.index, ms, c.playMs, c.compare}, 44 * ms);
    }
}

// The user connects the program's output ports to another program (here the
// recorder); the device is then closed and opened again, as the song export
// and a new buffer size or driver in Preferences do. The ports keep their
// names, the connection holds, and the other program hears the output
// through it.
TEST_F(LiveOutputTest, AConnectionToTheOutputPortsHoldsWhenTheDeviceIsOpenedAgain) {
    const int notify = Entry("Primary Sound Driver", 1);
    const int poll = Entry("system (DirectX)", 1);
    const struct {
        const char* what;
        int entry;
        int32_t responseTime;
        int reopenEntry;
        int32_t reopenResponseTime;
    } cases[] = {
        {"export, waveOut", 0, 2048, 0, 2048},
        {"export, DirectSound notify", notify, 15, notify, 15},
        {"another buffer size", 0, 2048, 0, 4096},
        {"another driver", 0, 2048, poll, 8},
    };
    SetAudioStreamOpenedHook(nullptr);  // the connection is the user's
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_testSignal = 0;
        g_waveOutDevice = c.entry;
        g_responseTime = c.responseTime;
        ASSERT_TRUE(OpenAudioDevice());
        const std::vector<std::string> ports = OurPorts();
        ASSERT_EQ(ports.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const int connected = jack_connect(g_recorder->client, ports[i].c_str(), jack_port_name(g_recorder->in[i]));
            ASSERT_TRUE(connected == 0 || connected == EEXIST) << ports[i];
        }

        CloseAudioDevice();
        g_waveOutDevice = c.reopenEntry;
        g_responseTime = c.reopenResponseTime;
        ASSERT_TRUE(OpenAudioDevice());
        EXPECT_EQ(OurPorts(), ports);
        ASSERT_TRUE(g_recorder->sync.Settle()) << "the server took no change of connections in for ten seconds";
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(jack_port_connected_to(g_recorder->in[i], ports[i].c_str())) << ports[i];

        // The tone reaches the recorder (waiting at most five seconds for it).
        g_recorder->count = 0;
        g_recorder->recording = true;
        g_testSignal = 1;
        bool heard = false;
        size_t seen = 0;
        for (int wait = 0; wait < 500 && !heard; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const size_t n = g_recorder->count.load();
            for (; seen < n && !heard; ++seen) heard = Left(g_recorder->frames[seen]) > 5000;
        }
        EXPECT_TRUE(heard) << "the recorder heard no tone";
        g_testSignal = 0;
        CloseAudioDevice();
        g_recorder->recording = false;
        g_testToneLevel = 0;
        for (int i = 0; i < 2; ++i) jack_port_disconnect(g_recorder->client, g_recorder->in[i]);
    }
    SetAudioStreamOpenedHook(ConnectRecorder);
}

// The user's patchbay connects the program's left output port to another
// program that takes audio (here the recorder, the way a musician routes the
// output to a recorder beside the speakers) as soon as the port appears, or
// the user connects it by hand once the output plays; in Preferences they
// then choose the entry of that program's client as the output device, and go
// back to the server's output. The ports keep their names throughout, the
// user's connection stays, and the program's own connections follow the
// chosen device: to the recorder's inputs (the left one the user's already),
// then back to the server's output, the one to the recorder's right input cut
// again.
//
// Each device is opened while the recorder holds the server's graph back
// (tests/live_audio/graph_sync.h), so the program's view of the connections
// lags, as on a busy machine, every time: it must know its own connections by
// the server's answers, not by what it sees. The connections are judged once
// the graph is settled. A process's first open of a JACK device starts the
// output stream the program keeps, and tells its own connections then; where
// an earlier test of this process started that stream, the test runs first
// in a process of its own.
TEST_F(LiveOutputTest, ConnectionsFollowTheChosenClientAndTheUsersOwnStay) {
    if (!OurPorts().empty()) {
        const std::string failure = RunAloneInAProcessOfItsOwn();
        EXPECT_TRUE(failure.empty()) << "in a process of its own, where its first open starts the stream, the test "
                                        "failed:\n"
                                     << failure;
    }
    const struct RestoreHook {
        ~RestoreHook() { SetAudioStreamOpenedHook(ConnectRecorder); }
    } restoreHook;
    const std::string recorder = g_recorder->name;
    const std::string recL = recorder + ":in_l", recR = recorder + ":in_r";
    const std::string sysL = "system:playback_1", sysR = "system:playback_2";
    const struct {
        const char* what;
        int server;
        int client;
        int32_t responseTime;
        bool patchbay;  // the user's connection made as the ports appear, not by hand once the output plays
    } cases[] = {
        {"waveOut, a patchbay's connection", Entry("system", 0), Entry(recorder, 0), 2048, true},
        {"DirectSound, a connection by hand", Entry("system (DirectX)", 1), Entry(recorder + " (DirectX)", 1), 15,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.server, 0) << "no entry for the server's output";
        ASSERT_GE(c.client, 0) << "no entry for the recorder's client";
        g_testSignal = 0;
        // Connections that earlier tests of the process made to the recorder
        // go first.
        for (jack_port_t* in : g_recorder->in) jack_port_disconnect(g_recorder->client, in);
        SetAudioStreamOpenedHook(c.patchbay ? PatchbayConnectsLeft : nullptr);
        const auto open = [&](int entry) {
            GraphHold hold(g_recorder->sync);
            ASSERT_TRUE(hold.Held()) << "the recorder was not called: no graph to hold";
            g_waveOutDevice = entry;
            g_responseTime = c.responseTime;
            ASSERT_TRUE(OpenAudioDevice());
        };
        open(c.server);
        if (HasFatalFailure()) return;
        SetAudioStreamOpenedHook(nullptr);
        const std::vector<std::string> ports = OurPorts();
        ASSERT_EQ(ports.size(), 2u);
        Routing started{{sysL}, {sysR}};
        if (c.patchbay) started[0] = {recL, sysL};
        ASSERT_EQ(SettledConnections(ports), started) << "the output did not start on the server's output alone";
        if (!c.patchbay) {
            ASSERT_EQ(jack_connect(g_recorder->client, ports[0].c_str(), recL.c_str()), 0) << ports[0];
        }

        const struct {
            const char* step;
            int entry;
            Routing expected;
            const char* fault;
        } steps[] = {
            {"to the recorder's client", c.client, {{recL}, {recR}},
             "the output's connections did not move to the recorder alone"},
            {"back to the server's output", c.server, {{recL, sysL}, {sysR}},
             "the user's connection was cut, or the program's own to the recorder left"},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(s.step);
            CloseAudioDevice();
            open(s.entry);
            if (HasFatalFailure()) return;
            EXPECT_EQ(OurPorts(), ports) << "the program's ports were renamed";
            Routing expected = s.expected;
            for (auto& to : expected) std::sort(to.begin(), to.end());
            EXPECT_EQ(SettledConnections(ports), expected) << s.fault;
        }
        CloseAudioDevice();
        for (jack_port_t* in : g_recorder->in) jack_port_disconnect(g_recorder->client, in);
    }
}

// A late buffer planted from a thread of the process: in each take, the test
// starts a thread at the audio threads' priority on the one processor the
// DirectSound-style pump runs on (the pump is made when the device opens, and
// its opener is pinned there for the while), which holds that processor for
// 80 ms. The pump moves nothing meanwhile, and the server finds its queue
// short (the server itself, below the planted thread, moves to another
// processor). The stall watchers run above the planted thread and do not see
// it: the late buffers have no stall of the machine before them, and the
// take is the program's fault (unless the machine happens to stall before
// each of them too: the take is then played again). Were the planted hold
// forgiven, no take would be judged so.
TEST_F(LiveOutputTest, AThreadOfTheProcessHoldingTheAudioThreadOffMakesTheProgramLate) {
    cpu_set_t opener;
    pthread_getaffinity_np(pthread_self(), sizeof opener, &opener);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &opener)) ++cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (CPU_COUNT(&g_processCpus) < 2) GTEST_SKIP() << "one processor: the hold would stop the server as well";
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    std::atomic<bool> raised{true};
    const auto holdTheProcessor = [&raised] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::thread hold([&raised] {  // on the opener's processor
            if (!RaiseCurrentThreadPriority()) raised.store(false);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(80);
            while (std::chrono::steady_clock::now() < until) {
            }
        });
        hold.join();
    };
    const Way way{Entry("Primary Sound Driver", 1), 15, 50, 600, 44100 * 2 / 5};
    const Played played = PlayTakes(way, ToneReader(Tone(way.compare + 2)), holdTheProcessor);
    g_tally.Count(played, true);  // counted apart from the takes of the program's own playing
    pthread_setaffinity_np(pthread_self(), sizeof opener, &opener);
    ASSERT_TRUE(raised.load()) << "the planted thread could not get the audio threads' priority";
    EXPECT_FALSE(played.frames.has_value()) << "the take with the planted late buffer was judged clean";
    EXPECT_EQ(played.last.verdict, Verdict::ProgramLate) << played.last.why;
    EXPECT_EQ(played.last.why.rfind("the program was late: ", 0), 0u) << played.last.why;
    std::fprintf(stderr, "judged after %d takes: %s\n", played.takes, played.last.why.c_str());
}

}  // namespace
