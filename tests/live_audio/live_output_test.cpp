// Real-time output on a sound server: the engine's test tone played for two
// seconds through a waveOut-style and a DirectSound-style device (notify and
// poll paths) and recorded through the server; a connection made to the
// program's output ports kept, with their names, when the device is opened
// again.
//
// The tests play on a JACK server of their own (tests/jack_server.h) with the
// dummy driver at 44,100 Hz and 1,024-frame periods: on a busy machine a
// server without real-time scheduling runs shorter periods late again and
// again, and each late period spoils the take. Without jackd the tests are
// skipped, unless MC_REQUIRE_JACK is set, when they fail.
//
// Each take is judged only when the machine left it alone (see Play): a take
// during which the server reported an xrun, or the machine held a processor
// off for a stall long enough to make a buffer late, is played again; one in
// which the server names the program's own client late, or the program
// counts a late buffer of its own, while the machine stalled nothing, is the
// program's fault and fails at once. The stalls are watched from threads
// above every thread of the program (StallWatch), so what the program's own
// threads do never counts as the machine's (threads of other processes at
// the audio threads' priority, which they do not see, are counted apart);
// where the watchers cannot get that priority, no take is forgiven.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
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
#include "tests/jack_server.h"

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

long Ms(long us) { return (us + 500) / 1000; }

// The processors the process may run on, as it started.
cpu_set_t ProcessCpus() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    return cpus;
}
const cpu_set_t g_processCpus = ProcessCpus();

// Measures, on one thread per processor in `cpus`, each pinned to its
// processor at the highest real-time priority there is, how much later than
// asked for each 1 ms sleep ends while it runs. The program's own threads all
// run below that priority (its audio threads 10 below), so none of them, even
// one that holds its processor for as long as it likes, can hold a watcher
// off: what a watcher sees is only what the machine did to the process, the
// kernel, other processes' threads of the highest priority, a virtual
// machine's host. Where the system refuses a watcher that priority it runs
// as it is, and what it sees includes the program's own threads: RealTime()
// is then false, and Why() says why.
class StallWatch {
public:
    explicit StallWatch(const cpu_set_t& cpus) {
        size_t count = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &cpus)) {
                threads_.emplace_back([this, cpu] { Watch(cpu); });
                ++count;
            }
        // Each watcher has its processor and priority before the take starts.
        while (started_.load(std::memory_order_acquire) < count) std::this_thread::yield();
    }
    ~StallWatch() { Stop(); }
    // The longest stall seen, in microseconds.
    long LongestUs() {
        Stop();
        return longest_.load(std::memory_order_relaxed);
    }
    bool RealTime() const { return refused_.load(std::memory_order_acquire) == 0; }
    std::string Why() const {
        if (RealTime()) return "";
        return "the stall watchers could not get real-time priority (SCHED_RR " +
               std::to_string(sched_get_priority_max(SCHED_RR)) + " on processor " +
               std::to_string(refusedCpu_.load(std::memory_order_relaxed)) + ": " +
               std::strerror(refused_.load(std::memory_order_relaxed)) + ")";
    }

private:
    void Watch(int cpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        sched_param sp{};
        sp.sched_priority = sched_get_priority_max(SCHED_RR);
        const int refused = pthread_setschedparam(pthread_self(), SCHED_RR, &sp);
        if (refused != 0) {
            refusedCpu_.store(cpu, std::memory_order_relaxed);
            refused_.store(refused, std::memory_order_release);
        }
        started_.fetch_add(1, std::memory_order_release);
        while (!quit_.load(std::memory_order_relaxed)) {
            const auto asked = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
            std::this_thread::sleep_until(asked);
            const long late = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - asked)
                    .count());
            long seen = longest_.load(std::memory_order_relaxed);
            while (late > seen && !longest_.compare_exchange_weak(seen, late, std::memory_order_relaxed)) {
            }
        }
    }
    void Stop() {
        quit_.store(true, std::memory_order_relaxed);
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }
    std::atomic<bool> quit_{false};
    std::atomic<long> longest_{0};
    std::atomic<size_t> started_{0};
    std::atomic<int> refused_{0};     // the error of a watcher refused its priority
    std::atomic<int> refusedCpu_{-1}; // and its processor
    std::vector<std::thread> threads_;
};

// Threads of other processes at the audio threads' real-time priority or
// above hold the program's audio threads off a processor they share while
// the stall watchers, above them, run on: the processor time those threads
// had during a take is the machine's doing too. Their processor time so
// far, by thread, with the name of each, for those allowed on `cpus`.
struct Neighbour {
    uint64_t ns = 0;
    std::string name;
};
std::map<pid_t, Neighbour> RealTimeNeighbours(const cpu_set_t& cpus) {
    std::map<pid_t, Neighbour> found;
    const long audio = sched_get_priority_max(SCHED_RR) - 10;
    const std::string self = std::to_string(getpid());
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code taskError;
        for (const auto& task : std::filesystem::directory_iterator(process.path() / "task", taskError)) {
            std::ifstream statFile(task.path() / "stat");
            std::string stat;
            std::getline(statFile, stat);
            // Fields 40 and 41 (rt_priority, policy) after the name in parentheses.
            const size_t open = stat.find('(');
            const size_t close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size()) continue;
            std::istringstream rest(stat.substr(close + 2));
            const std::vector<std::string> f{std::istream_iterator<std::string>(rest), {}};
            if (f.size() < 39) continue;
            const long priority = std::atol(f[40 - 3].c_str());
            const long policy = std::atol(f[41 - 3].c_str());
            if ((policy != SCHED_FIFO && policy != SCHED_RR) || priority < audio) continue;
            const pid_t tid = std::atoi(task.path().filename().c_str());
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            if (sched_getaffinity(tid, sizeof allowed, &allowed) != 0) continue;
            CPU_AND(&allowed, &allowed, &cpus);
            if (CPU_COUNT(&allowed) == 0) continue;
            std::ifstream schedstat(task.path() / "schedstat");
            Neighbour n;
            if (!(schedstat >> n.ns)) continue;
            n.name = stat.substr(open + 1, close - open - 1) + " (process " + pid + ")";
            found[tid] = n;
        }
    }
    return found;
}

// One take: what the server received while the test tone played from its
// start, and what befell it.
struct Take {
    std::vector<uint32_t> frames;
    int xruns = 0;             // xruns the server reported during the take
    long stallUs = 0;          // the longest time the machine held a processor off
    bool watchersRealTime = true;
    // The longest time threads of other processes at the audio threads'
    // priority or above can have had every processor of the process at once
    // (their processor time over the number of processors: a thread of the
    // program that one of them holds off moves to another processor), and
    // whose was the most of that time.
    long neighboursUs = 0;
    std::string busiestNeighbour;
    std::string watchersWhy;   // why not, when the stall watchers lacked real-time priority
    // Buffers the program itself counted late: halves of a DirectSound-style
    // buffer played before they were filled, and server periods that found
    // its queue short; server periods that found no waveOut buffer queued.
    uint64_t lateBuffers = 0;
    std::string ourClientLate; // the server's log lines that name the program's client late
};

enum class Verdict {
    Clean,        // nothing went wrong: the take is judged by what was recorded
    Spoiled,      // the machine spoiled it: played again
    ProgramLate,  // the program was late while the machine left it alone
    Unforgiven,   // something went wrong, and the stall watchers cannot say whose fault it was
};

std::ostream& operator<<(std::ostream& os, Verdict v) {
    const char* const names[] = {"clean", "spoiled", "program late", "unforgiven"};
    return os << names[static_cast<int>(v)];
}

struct Judgement {
    Verdict verdict;
    std::string why;
};

// Judges a take (see LiveOutputTest::Play). A take is spoiled when the
// server reported an xrun of its own in it (a period it ran late, or a
// client of the test's own that was late), or when the machine held a
// processor off for `stallLimitUs` or longer, or threads of other processes
// above the program's had its processors for as long. In a take the machine left
// alone, the server naming the program's client late, or a buffer the
// program counted late, is the program's fault. Without real-time priority
// the watchers' stalls may be the program's own: then no take is forgiven.
Judgement JudgeTake(const Take& take, long stallLimitUs) {
    const std::string longest = "(longest stall " + std::to_string(Ms(take.stallUs)) + " ms" +
                                (Ms(take.neighboursUs) == 0 ? "" : ", other processes' real-time threads " +
                                                                   std::to_string(Ms(take.neighboursUs)) + " ms") +
                                ")";
    if (!take.watchersRealTime) {
        std::string what;
        if (!take.ourClientLate.empty()) what += "; the server found the program's client late";
        if (take.lateBuffers != 0)
            what += "; the program counted " + std::to_string(take.lateBuffers) + " late buffers";
        if (take.xruns != 0) what += "; the server reported " + std::to_string(take.xruns) + " xruns";
        if (what.empty()) return {Verdict::Clean, ""};
        return {Verdict::Unforgiven, "no take is forgiven as spoiled by the machine: " + take.watchersWhy +
                                         ", so a stall they see may be the program's own " + longest + what +
                                         "\n" + take.ourClientLate};
    }
    const bool stalled = take.stallUs >= stallLimitUs || take.neighboursUs >= stallLimitUs;
    if (!stalled && !take.ourClientLate.empty())
        return {Verdict::ProgramLate, "the program was late: the server found its client late in a take with no "
                                      "stall of the machine " + longest + ":\n" + take.ourClientLate};
    if (!stalled && take.xruns == 0) {
        if (take.lateBuffers != 0)
            return {Verdict::ProgramLate, "the program was late: it counted " + std::to_string(take.lateBuffers) +
                                              " late buffers in a take with no server xrun and no stall of the "
                                              "machine " + longest};
        return {Verdict::Clean, ""};
    }
    std::string neighbours;
    if (Ms(take.neighboursUs) != 0)
        neighbours = ", other processes' real-time threads " + std::to_string(Ms(take.neighboursUs)) +
                     " ms (most " + take.busiestNeighbour + ")";
    return {Verdict::Spoiled, std::to_string(take.xruns) + " server xruns, longest stall " +
                                  std::to_string(Ms(take.stallUs)) + " ms" + neighbours + " (a take is spoiled from " +
                                  std::to_string(Ms(stallLimitUs)) + " ms)"};
}

// The server's period: long enough that a busy machine runs it on time (at
// 128 frames, 2.9 ms, with other work on two processors, most takes had an
// xrun of the server's own).
constexpr int kServerPeriod = 1024;

// The tests' own server, started before the first client of the process
// opens and left to end with the process; why the tests cannot play, when
// jackd is there but the server or the recorder did not come up.
JackServer* g_server = nullptr;
std::string g_setupFailure;

// The server runs without real-time scheduling of its own; its threads are
// raised here where the system allows, below the audio threads. A thread of
// the program that holds a processor then cannot hold the server off while
// another processor is free (the scheduler moves the server there), so a
// period the server runs late is the machine's doing, not the program's.
// Threads the server starts later take the priority of the thread that
// starts them.
void RaiseServer(pid_t pid) {
    if (pid <= 0) return;
    sched_param sp{};
    sp.sched_priority = sched_get_priority_max(SCHED_RR) - 20;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        sched_setscheduler(std::stoi(task.path().filename().string()), SCHED_RR, &sp);
}

class LiveOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string pid = std::to_string(getpid());
        if (g_server == nullptr) {
            g_server = new JackServer("mc-live-" + pid, kServerPeriod);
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

    static int Entry(const std::string& name, int directSound) {
        for (int i = 0; i < g_deviceCount; ++i)
            if (g_deviceNames[i] == name && g_deviceIsDirectSound[i] == directSound) return i;
        return -1;
    }

    // What came of playing a take again until one was judged: the recording
    // of a clean take, or nothing, and the judgement of the last take (of a
    // spoiled one after the last try, why no take was clean); how many takes
    // were played.
    struct Played {
        std::optional<std::vector<uint32_t>> frames;
        Judgement last{Verdict::Spoiled, ""};
        int takes = 0;
    };

    // Plays the test tone on `entry` for `playMs` and returns the recording of
    // a take that the machine left alone. The server runs on a machine
    // shared with other work. A take is spoiled, and
    // played again, up to eight times in all, when the server reported an
    // xrun of its own in it, or when the machine held a processor off for 40 %
    // of the shortest deadline in play or longer: of the server's period, and
    // of `deadlineMs`, the time the program has to fill a buffer once it may.
    // Two such stalls, one on the thread that moves the play cursor and one on
    // the thread that fills the buffer, still leave the program a fifth of
    // its deadline. After the last try the test fails for want of a clean
    // take. A take that JudgeTake finds the program's fault, or cannot
    // forgive, fails the test at once. Returns nothing when the test failed.
    static std::optional<std::vector<uint32_t>> Play(int entry, int32_t responseTime, uint32_t deadlineMs,
                                                     int playMs = 2000) {
        Played played = PlayTakes(entry, responseTime, deadlineMs, playMs);
        if (!played.frames) ADD_FAILURE() << played.last.why;
        return std::move(played.frames);
    }

    // Play's takes and their judgement; `whilePlaying`, when given, runs on
    // the calling thread in each take once the device has opened.
    static Played PlayTakes(int entry, int32_t responseTime, uint32_t deadlineMs, int playMs,
                            const std::function<void()>& whilePlaying = {}) {
        constexpr int kTries = 8;
        const long periodUs = kServerPeriod * 1000000L / 44100;
        const long stallLimitUs = std::min<long>(periodUs, deadlineMs * 1000L) * 2 / 5;
        Played played;
        int xruns = 0;
        long longestUs = 0;
        long neighboursUs = 0;
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            Take take = PlayOnce(entry, responseTime, playMs, whilePlaying);
            ++played.takes;
            xruns += take.xruns;
            longestUs = std::max(longestUs, take.stallUs);
            neighboursUs = std::max(neighboursUs, take.neighboursUs);
            played.last = JudgeTake(take, stallLimitUs);
            if (played.last.verdict == Verdict::Clean) {
                played.frames = std::move(take.frames);
                return played;
            }
            if (played.last.verdict != Verdict::Spoiled) return played;
            std::fprintf(stderr, "take %d of %d spoiled by the machine: %s%s\n", attempt, kTries,
                         played.last.why.c_str(), attempt < kTries ? ", playing it again" : "");
        }
        played.last.why = "no clean take in " + std::to_string(kTries) + " tries: " + std::to_string(xruns) +
                          " server xruns, longest stall " + std::to_string(Ms(longestUs)) +
                          " ms, other processes' real-time threads up to " + std::to_string(Ms(neighboursUs)) + " ms";
        return played;
    }

    // The server's log lines since `from` that name the program's client late.
    static std::string OurClientLate(size_t from) {
        std::istringstream log(g_server->Log(from));
        std::string line, found;
        const std::string notFinished = "client = " + g_clientName + " was not finished";
        const std::string finishedAfter = "client " + g_clientName + " finished after";
        while (std::getline(log, line))
            if (line.find(notFinished) != std::string::npos || line.find(finishedAfter) != std::string::npos)
                found += line + "\n";
        return found;
    }

    static Take PlayOnce(int entry, int32_t responseTime, int playMs, const std::function<void()>& whilePlaying) {
        Take take;
        const int xrunsBefore = g_recorder->xruns.load();
        const size_t logFrom = g_server->LogSize();
        const std::map<pid_t, Neighbour> neighbours = RealTimeNeighbours(g_processCpus);
        StallWatch watch(g_processCpus);
        g_testSignal = 1;
        g_testToneLevel = 0;
        g_testTonePhase = 0;
        g_waveOutDevice = entry;
        g_responseTime = responseTime;
        g_recorder->count = 0;
        g_recorder->recording = true;
        EXPECT_TRUE(OpenAudioDevice());
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(playMs);
        if (whilePlaying) whilePlaying();
        std::this_thread::sleep_until(end);
        if (g_pSoundBuffer != nullptr) {
            const SoundBufferStats stats = GetSoundBufferStats(g_pSoundBuffer);
            take.lateBuffers = stats.lateHalves + stats.queueUnderruns;
        }
        if (g_hWaveOut != nullptr) take.lateBuffers = waveOutUnderruns(g_hWaveOut);
        CloseAudioDevice();
        g_recorder->recording = false;
        g_testSignal = 0;
        const size_t n = g_recorder->count.load();
        take.frames.assign(g_recorder->frames.begin(), g_recorder->frames.begin() + static_cast<long>(n));
        // The server's xrun reports come through its notification thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        take.stallUs = watch.LongestUs();
        take.watchersRealTime = watch.RealTime();
        take.watchersWhy = watch.Why();
        uint64_t totalNs = 0, mostNs = 0;
        for (const auto& [tid, after] : RealTimeNeighbours(g_processCpus)) {
            const auto before = neighbours.find(tid);
            const uint64_t ns = after.ns - (before == neighbours.end() ? 0 : std::min(before->second.ns, after.ns));
            totalNs += ns;
            if (ns > mostNs) {
                mostNs = ns;
                take.busiestNeighbour = after.name;
            }
        }
        take.neighboursUs = static_cast<long>(totalNs / 1000 / static_cast<uint64_t>(CPU_COUNT(&g_processCpus)));
        take.xruns = g_recorder->xruns.load() - xrunsBefore;
        take.ourClientLate = OurClientLate(logFrom);
        return take;
    }

    // The recording holds leading silence of at least `leading` frames, then
    // the engine's test tone from its first frame on: the 640-frame fade-in and
    // then, without a gap, the steady 440 Hz tone, `compare` frames in all.
    static void ExpectToneWithoutGap(const std::vector<uint32_t>& rec, uint32_t leading, size_t compare) {
        size_t onset = 0;
        while (onset < rec.size() && rec[onset] == 0) ++onset;
        ASSERT_LT(onset, rec.size()) << "nothing was heard";
        EXPECT_GE(onset, leading) << "leading silence";

        // The tone's first two frames are 0 (level 0, then phase 0).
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

// 1.5 s of the tone, in a take of two seconds.
constexpr size_t kCompare = 44100 * 3 / 2;

TEST_F(LiveOutputTest, WaveOutPlaysTheToneAfterTwoBuffers) {
    const auto rec = Play(0, 2048, 2048 / 44);  // a buffer plays 46 ms
    if (rec) ExpectToneWithoutGap(*rec, 2 * 2048, kCompare);
}

TEST_F(LiveOutputTest, DirectSoundNotifyPathPlaysTheToneAfterOneHalf) {
    const auto rec = Play(Entry("Primary Sound Driver", 1), 15, 50);  // 50 ms halves
    if (rec) ExpectToneWithoutGap(*rec, 2200, kCompare);
}

// The longest halves of the polling path (40 ms), and short ones (10 ms). A
// short half comes late when the machine holds the render thread off for
// some 8 ms, which a busy machine does every few seconds: their takes last
// one second, and a stall of 4 ms spoils one.
TEST_F(LiveOutputTest, DirectSoundPollPathPlaysTheToneAfterOneHalf) {
    const struct {
        int32_t index;
        int playMs;
        size_t compare;
    } cases[] = {{14, 2000, kCompare}, {8, 1000, 44100 * 3 / 4}};
    for (const auto& c : cases) {
        const uint32_t ms = g_directSoundLatencyMs[c.index];
        SCOPED_TRACE(std::to_string(ms) + " ms halves");
        const auto rec = Play(Entry("Primary Sound Driver", 1), c.index, ms, c.playMs);
        if (rec) ExpectToneWithoutGap(*rec, 44 * ms, c.compare);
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

// A late buffer planted from a thread of the process: in each take, the test
// starts a thread at the audio threads' priority on the one processor the
// DirectSound-style pump runs on (the pump is made when the device opens, and
// its opener is pinned there for the while), which holds that processor for
// 80 ms. The pump moves nothing meanwhile, and the server finds its queue
// short (the server itself, below the planted thread, moves to another
// processor). The stall watchers run above the planted thread and see the
// machine leave the take alone: the first take the machine did not spoil
// itself (with a stall or a server xrun of its own) is the program's fault.
// Were the planted hold forgiven, every take would be spoiled and none
// judged so.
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
    const Played played = PlayTakes(Entry("Primary Sound Driver", 1), 15, 50, 600, holdTheProcessor);
    pthread_setaffinity_np(pthread_self(), sizeof opener, &opener);
    ASSERT_TRUE(raised.load()) << "the planted thread could not get the audio threads' priority";
    EXPECT_FALSE(played.frames.has_value()) << "the take with the planted late buffer was judged clean";
    EXPECT_EQ(played.last.verdict, Verdict::ProgramLate) << played.last.why;
    EXPECT_EQ(played.last.why.rfind("the program was late: ", 0), 0u) << played.last.why;
    std::fprintf(stderr, "judged after %d takes: %s\n", played.takes, played.last.why.c_str());
}

// Runs `body` on a thread of its own that may not raise a thread to
// real-time priority, as a user's process without the right to: the
// capability is dropped from the thread's effective set, and the process's
// soft limit on real-time priority is 0 for the while. Threads it starts
// inherit both. Returns why not, when the system would not drop them.
std::string OnThreadWithoutRealTime(const std::function<void()>& body) {
    rlimit limit{};
    getrlimit(RLIMIT_RTPRIO, &limit);
    rlimit none = limit;
    none.rlim_cur = 0;
    if (setrlimit(RLIMIT_RTPRIO, &none) != 0) return std::string("setrlimit: ") + std::strerror(errno);
    std::string failure;
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        if (syscall(SYS_capget, &header, caps) != 0) {
            failure = std::string("capget: ") + std::strerror(errno);
            return;
        }
        caps[0].effective &= ~(1u << CAP_SYS_NICE);
        if (syscall(SYS_capset, &header, caps) != 0) {
            failure = std::string("capset: ") + std::strerror(errno);
            return;
        }
        body();
    }).join();
    setrlimit(RLIMIT_RTPRIO, &limit);
    return failure;
}

// Watchers refused real-time priority say so, and why.
TEST(StallWatchTest, WatchersRefusedRealTimePrioritySayWhy) {
    bool realTime = true;
    std::string why;
    const std::string failure = OnThreadWithoutRealTime([&] {
        StallWatch watch(g_processCpus);
        realTime = watch.RealTime();
        why = watch.Why();
    });
    ASSERT_EQ(failure, "") << "the right to real-time priority could not be dropped";
    EXPECT_FALSE(realTime) << "watchers without the right to real-time priority claim to have it";
    EXPECT_NE(why.find("could not get real-time priority"), std::string::npos) << why;
    EXPECT_NE(why.find(std::strerror(EPERM)), std::string::npos) << why;
}

// A thread of another process at the audio threads' priority, which the
// stall watchers do not see, is found with the processor time it had.
TEST(StallWatchTest, AnotherProcessAtTheAudioPriorityIsSeenWithItsTime) {
    const std::map<pid_t, Neighbour> before = RealTimeNeighbours(g_processCpus);
    int spun[2], done[2];
    ASSERT_EQ(pipe(spun), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // raises itself, holds a processor for 50 ms and waits to be let go
        close(done[1]);
        sched_param sp{};
        sp.sched_priority = sched_get_priority_max(SCHED_RR) - 10;
        char ok = sched_setscheduler(0, SCHED_RR, &sp) == 0 ? 1 : 0;
        timespec now{}, until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += 50000000;
        if (until.tv_nsec >= 1000000000) {
            until.tv_nsec -= 1000000000;
            ++until.tv_sec;
        }
        do clock_gettime(CLOCK_MONOTONIC, &now);
        while (now.tv_sec < until.tv_sec || (now.tv_sec == until.tv_sec && now.tv_nsec < until.tv_nsec));
        if (write(spun[1], &ok, 1) != 1 || read(done[0], &ok, 1) < 0) _exit(1);
        _exit(0);
    }
    char raised = 0;
    const bool told = read(spun[0], &raised, 1) == 1;
    const std::map<pid_t, Neighbour> after = RealTimeNeighbours(g_processCpus);
    close(done[1]);
    waitpid(child, nullptr, 0);
    for (int fd : {spun[0], spun[1], done[0]}) close(fd);
    ASSERT_TRUE(told && raised) << "the other process could not get the audio threads' priority";
    EXPECT_EQ(before.count(child), 0u);
    const auto found = after.find(child);
    ASSERT_NE(found, after.end()) << "a thread of another process at the audio priority was not found";
    EXPECT_GE(found->second.ns, 45000000u);
    EXPECT_NE(found->second.name.find("(process " + std::to_string(child) + ")"), std::string::npos)
        << found->second.name;
}

// How a take is judged, by what befell it, with watchers of real-time
// priority and with watchers refused it (whose stalls may be the program's
// own: nothing that went wrong is forgiven, and the judgement says why).
TEST(TakeJudgeTest, OnlyWhatTheMachineDidIsForgiven) {
    constexpr long kLimitUs = 9000;
    const std::string refused = "the stall watchers could not get real-time priority (a reason)";
    const struct {
        const char* what;
        int xruns;
        long stallUs;
        long neighboursUs;  // other processes' real-time threads
        uint64_t lateBuffers;
        const char* ourClientLate;
        Verdict verdict;  // with watchers of real-time priority
    } cases[] = {
        {"nothing went wrong", 0, 1000, 0, 0, "", Verdict::Clean},
        {"a stall that spoils nothing", 0, kLimitUs - 1, 0, 0, "", Verdict::Clean},
        {"a server xrun", 1, 1000, 0, 0, "", Verdict::Spoiled},
        {"a stall", 0, kLimitUs, 0, 0, "", Verdict::Spoiled},
        {"late buffers in a stall", 0, 20000, 0, 2, "", Verdict::Spoiled},
        {"late buffers with a server xrun", 1, 1000, 0, 2, "", Verdict::Spoiled},
        {"late buffers beside other processes' real-time threads", 0, 1000, kLimitUs, 2, "", Verdict::Spoiled},
        {"the client late in a stall", 1, 20000, 0, 0, "client = mcout was not finished\n", Verdict::Spoiled},
        {"late buffers, no stall", 0, kLimitUs - 1, kLimitUs - 1, 2, "", Verdict::ProgramLate},
        {"the client late, no stall", 1, 1000, 0, 0, "client = mcout was not finished\n", Verdict::ProgramLate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Take take;
        take.xruns = c.xruns;
        take.stallUs = c.stallUs;
        take.neighboursUs = c.neighboursUs;
        take.lateBuffers = c.lateBuffers;
        take.ourClientLate = c.ourClientLate;
        const Judgement raised = JudgeTake(take, kLimitUs);
        EXPECT_EQ(raised.verdict, c.verdict) << raised.why;
        if (c.verdict == Verdict::ProgramLate) {
            EXPECT_EQ(raised.why.rfind("the program was late: ", 0), 0u) << raised.why;
        }

        take.watchersRealTime = false;
        take.watchersWhy = refused;
        const Judgement notRaised = JudgeTake(take, kLimitUs);
        const bool wentWrong = c.xruns != 0 || c.lateBuffers != 0 || *c.ourClientLate != 0;
        EXPECT_EQ(notRaised.verdict, wentWrong ? Verdict::Unforgiven : Verdict::Clean) << notRaised.why;
        if (wentWrong) {
            EXPECT_NE(notRaised.why.find(refused), std::string::npos) << notRaised.why;
        }
    }
}

}  // namespace
