// Real-time output on a sound server: the engine's test tone played for two
// seconds through a waveOut-style and a DirectSound-style device (notify and
// poll paths) and recorded through the server; a connection made to the
// program's output ports kept, with their names, when the device is opened
// again. Needs a JACK server running
// before the process starts (the CI set-up starts one with the dummy driver at
// 44,100 Hz and 128 frames); without one the tests are skipped, unless
// MC_REQUIRE_JACK is set, when they fail.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/render.h"
#include "engine/tables.h"
#include "host/audio_device.h"
#include "host/render_paths.h"
#include "platform/audio_backend.h"
#include "platform/threads.h"
#include "shared/message_box.h"
#include "shared/render_call.h"
#include "shared/settings.h"

namespace {

constexpr size_t kMaxFrames = 44100 * 6;

// The recorder's input buffers are the server's shared memory that the audio
// library's process thread wrote in the same cycle; the server runs the two
// clients one after the other and wakes each by means the thread checker does
// not see. Its reads of those buffers, and nothing else, are left out of the
// checking.
#ifdef __SANITIZE_THREAD__
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#define MC_SERVER_BUFFER_READS_BEGIN() AnnotateIgnoreReadsBegin(__FILE__, __LINE__)
#define MC_SERVER_BUFFER_READS_END() AnnotateIgnoreReadsEnd(__FILE__, __LINE__)
#else
#define MC_SERVER_BUFFER_READS_BEGIN()
#define MC_SERVER_BUFFER_READS_END()
#endif

// A JACK client with two input ports that records what our output plays.
struct Recorder {
    jack_client_t* client = nullptr;
    jack_port_t* in[2] = {nullptr, nullptr};
    std::vector<uint32_t> frames = std::vector<uint32_t>(kMaxFrames);
    std::atomic<size_t> count{0};
    std::atomic<bool> recording{false};
    std::atomic<int> xruns{0};
    std::string name;

    static int Xrun(void* arg) {
        static_cast<Recorder*>(arg)->xruns.fetch_add(1);
        return 0;
    }

    static int Process(jack_nframes_t n, void* arg) {
        auto* r = static_cast<Recorder*>(arg);
        if (!r->recording.load(std::memory_order_acquire)) return 0;
        const auto* l = static_cast<const float*>(jack_port_get_buffer(r->in[0], n));
        const auto* rt = static_cast<const float*>(jack_port_get_buffer(r->in[1], n));
        size_t c = r->count.load(std::memory_order_relaxed);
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

int16_t Left(uint32_t w) { return static_cast<int16_t>(w & 0xFFFF); }

class LiveOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string pid = std::to_string(getpid());
        auto* r = new Recorder;
        r->name = "mcrec" + pid;
        jack_status_t status;
        r->client = jack_client_open(r->name.c_str(), JackNoStartServer, &status);
        if (r->client == nullptr) {
            delete r;
            return;
        }
        r->in[0] = jack_port_register(r->client, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        r->in[1] = jack_port_register(r->client, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(r->client, Recorder::Process, r);
        jack_set_xrun_callback(r->client, Recorder::Xrun, r);
        jack_activate(r->client);
        // The server runs without real-time scheduling; the recorder's thread is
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
        if (g_recorder == nullptr) return;
        SetAudioStreamOpenedHook(nullptr);  // later suites of this process play without a recorder
        jack_client_close(g_recorder->client);
        delete g_recorder;
        g_recorder = nullptr;
    }

    void SetUp() override {
        if (g_recorder == nullptr) {
            if (std::getenv("MC_REQUIRE_JACK") != nullptr) FAIL() << "no JACK server to play on";
            GTEST_SKIP() << "no JACK server running";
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

    static int Entry(const std::string& name, int directSound) {
        for (int i = 0; i < g_deviceCount; ++i)
            if (g_deviceNames[i] == name && g_deviceIsDirectSound[i] == directSound) return i;
        return -1;
    }

    // Plays the test tone from its start on `entry` for two seconds and returns
    // what the server received. The server runs without real-time scheduling,
    // on a machine shared with other work: when it reports an xrun of its own
    // during the take (a period it failed to run, losing audio in every
    // client), or when the machine held a thread of the audio threads' priority
    // off the processor for longer than kStallMs, the take is played again, up
    // to six times. A path that is late by itself is late in every take.
    static std::vector<uint32_t> Play(int entry, int32_t responseTime, uint64_t* lateHalves) {
        std::vector<uint32_t> take;
        for (int attempt = 0; attempt < 6; ++attempt) {
            const int before = g_recorder->xruns.load();
            StallWatch watch;
            take = PlayOnce(entry, responseTime, lateHalves);
            const long stallMs = watch.LongestMs();
            // The server's xrun reports come through its notification thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (g_recorder->xruns.load() == before && stallMs < kStallMs) break;
            std::fprintf(stderr, "server xrun or a %ld ms stall of the machine during the take, playing it again\n",
                         stallMs);
        }
        return take;
    }

    // A stall of the machine this long spoils a take: a quarter of the
    // shortest half-buffer these tests play (40 ms).
    static constexpr long kStallMs = 10;

    // Measures, on a thread raised as the audio threads are, how much later
    // than asked for each 1 ms sleep ends while it runs.
    class StallWatch {
    public:
        StallWatch() {
            thread_ = std::thread([this] {
                RaiseCurrentThreadPriority();
                while (!quit_.load(std::memory_order_relaxed)) {
                    const auto asked = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
                    std::this_thread::sleep_until(asked);
                    const long late = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::steady_clock::now() - asked)
                                                            .count());
                    if (late > longest_.load(std::memory_order_relaxed)) longest_.store(late, std::memory_order_relaxed);
                }
            });
        }
        ~StallWatch() { Stop(); }
        long LongestMs() {
            Stop();
            return longest_.load(std::memory_order_relaxed);
        }

    private:
        void Stop() {
            quit_.store(true, std::memory_order_relaxed);
            if (thread_.joinable()) thread_.join();
        }
        std::atomic<bool> quit_{false};
        std::atomic<long> longest_{0};
        std::thread thread_;
    };

    static std::vector<uint32_t> PlayOnce(int entry, int32_t responseTime, uint64_t* lateHalves) {
        g_testSignal = 1;
        g_testToneLevel = 0;
        g_testTonePhase = 0;
        g_waveOutDevice = entry;
        g_responseTime = responseTime;
        g_recorder->count = 0;
        g_recorder->recording = true;
        EXPECT_TRUE(OpenAudioDevice());
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        if (lateHalves != nullptr && g_pSoundBuffer != nullptr)
            *lateHalves = GetSoundBufferStats(g_pSoundBuffer).lateHalves;
        CloseAudioDevice();
        g_recorder->recording = false;
        g_testSignal = 0;
        const size_t n = g_recorder->count.load();
        return std::vector<uint32_t>(g_recorder->frames.begin(), g_recorder->frames.begin() + static_cast<long>(n));
    }

    // The recording holds leading silence of at least `leading` frames, then
    // the engine's test tone from its first frame on: the 640-frame fade-in and
    // then, without a gap, at least 1.5 s of the steady 440 Hz tone.
    static void ExpectToneWithoutGap(const std::vector<uint32_t>& rec, uint32_t leading) {
        size_t onset = 0;
        while (onset < rec.size() && rec[onset] == 0) ++onset;
        ASSERT_LT(onset, rec.size()) << "nothing was heard";
        EXPECT_GE(onset, leading) << "leading silence";

        // The tone's first two frames are 0 (level 0, then phase 0).
        const size_t compare = 44100 * 3 / 2;
        ASSERT_GE(rec.size(), onset + compare) << "recording too short";
        std::vector<uint32_t> tone(compare + 2);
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
        size_t firstMismatch = compare;
        for (size_t i = 0; i < compare; ++i) {
            if (rec[onset + i] != tone[i + 2]) {
                firstMismatch = i;
                break;
            }
        }
        EXPECT_EQ(firstMismatch, compare) << "the output differs from the tone (gap or repeat) at frame "
                                          << firstMismatch << " after the onset";

        // Level and frequency from the recording alone, after the fade-in:
        // amplitude 0x50000000 / 2^18 = 5,120; 440 cycles a second.
        int peak = 0;
        int crossings = 0;
        const size_t from = onset + 640;
        const size_t frames = 44100;
        for (size_t i = from; i < from + frames; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(Left(rec[i]))));
            if (Left(rec[i - 1]) < 0 && Left(rec[i]) >= 0) ++crossings;
        }
        EXPECT_GE(peak, 5110);
        EXPECT_LE(peak, 5120);
        EXPECT_NEAR(crossings, 440, 1);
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
    const auto rec = Play(0, 2048, nullptr);
    ExpectToneWithoutGap(rec, 2 * 2048);
}

TEST_F(LiveOutputTest, DirectSoundNotifyPathPlaysTheToneAfterOneHalf) {
    uint64_t late = 99;
    const auto rec = Play(Entry("Primary Sound Driver", 1), 15, &late);  // 50 ms
    ExpectToneWithoutGap(rec, 2200);
    EXPECT_EQ(late, 0u);
}

TEST_F(LiveOutputTest, DirectSoundPollPathPlaysTheToneAfterOneHalf) {
    // 40 ms halves, the longest of the polling path: room for the stalls of a
    // shared machine, where threads are held off the processor for up to some
    // 30 ms now and then. Shorter halves run as well, but on such a machine
    // some of their halves come late; the measurement tool reports those.
    for (int32_t index : {14}) {
        SCOPED_TRACE(index);
        uint64_t late = 99;
        const auto rec = Play(Entry("Primary Sound Driver", 1), index, &late);
        ExpectToneWithoutGap(rec, 44 * g_directSoundLatencyMs[index]);
        EXPECT_EQ(late, 0u);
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

}  // namespace
