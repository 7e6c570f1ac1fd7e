// What the machine did to the process while a take played, and what the
// process's own real-time threads ran meanwhile, each with its time on the
// steady clock, so that a late buffer can be set beside what happened just
// before it.
//
// StallWatch: one thread per processor of the process, pinned to it at the
// highest real-time priority there is, measures how much later than asked
// each 1 ms sleep ends, and keeps every wake-up 1 ms late or more as a stall
// of that processor, from the asked time to the wake-up. What it sees: the
// host of a virtual machine taking the processor away, the kernel's own
// work, and threads of any process at the highest priority. What it cannot
// tell apart from those: the kernel's real-time throttling. The kernel lets
// the real-time threads of a processor run for sched_rt_runtime_us of each
// sched_rt_period_us (950 ms of a second here; -1 turns it off) and then
// holds all of them, the watcher included, for the rest of the period; the
// program's own threads at the audio priority, which the watcher otherwise
// runs above, can use up that time and so stall the watcher. A thread of the
// program raised to the highest priority would hold it off as well. Whether
// a stall is the program's is therefore judged from what the program's own
// real-time threads ran on that processor (NeighbourWatch, below), against
// the kernel's runtime (tests/live_audio/take_judge.h). Where the
// system refuses a watcher that priority it runs as it is, and what it sees
// includes the program's own threads: RealTime() is then false, and Why()
// says why.
//
// NeighbourWatch: a thread of normal priority looks at /proc every 10 ms
// while the take plays (a look takes some milliseconds of processor time,
// which real-time threads never wait for), at two kinds of threads:
// - other processes' threads at the audio threads' priority or above and
//   below the watchers' (those at the watchers' priority hold the watchers
//   off and are seen as stalls): they hold the program's audio threads off
//   while the watchers run on;
// - the process's own real-time threads, the stall watchers left out.
// Each gives the processor time the thread had between two looks, on the
// processor it was last seen on (the kernel's "last processor": a thread
// that moved between two looks is counted on the later one), as one span
// from the start of the earlier look to the end of the later; other
// processes' threads only when that processor is one of the process's. How
// that time fell within the span /proc does not say: a judge spreads it
// evenly. A thread that started since the watch began is counted, when
// first seen, with all its time over the span from its start (to 10 ms, as
// /proc gives it) to that look; an older thread raised since the last look,
// from the next look on. Not seen: what ran before the watch began (it
// starts before the take does), and what a thread ran after the last look
// that saw it, when it ended before the next.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline long SteadyUs() {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The processors the process may run on, as it started.
inline cpu_set_t ProcessCpus() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    return cpus;
}

// The audio threads' real-time priority (platform/system/threads.cpp raises them
// there), and the watchers' above it.
inline int AudioPriority() { return sched_get_priority_max(SCHED_RR) - 10; }

// A span in which a processor, or part of its time, was held away from the
// program's audio threads: a stall of the processor, another process's
// real-time thread running there, or (kept apart from the machine's holds)
// one of the program's own real-time threads running there.
struct Hold {
    enum Kind { kStall, kNeighbour, kOwn };
    long fromUs = 0;  // between these times (steady clock)
    long toUs = 0;
    long heldUs = 0;  // for this long: a stall for the whole span, a thread for its processor time in the span
    int cpu = -1;     // the processor
    std::string who;  // a thread, by name, process and priority
    Kind kind = kStall;
    int priority = 0;  // a thread's real-time priority
};

class StallWatch {
public:
    static constexpr long kStallUs = 1000;  // wake-ups this late or later are stalls

    explicit StallWatch(const cpu_set_t& cpus) {
        const auto count = static_cast<size_t>(CPU_COUNT(&cpus));
        watchers_.resize(count);
        size_t i = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &cpus)) {
                Watcher& w = watchers_[i++];
                w.cpu = cpu;
                w.seen.reserve(16384);
                w.thread = std::thread([this, &w] { Watch(w); });
            }
        // Each watcher has its processor and priority before the take starts.
        while (started_.load(std::memory_order_acquire) < count) std::this_thread::yield();
    }
    ~StallWatch() { Stop(); }
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // Stops the watchers; every stall they saw, in order of time.
    std::vector<Hold> Stalls() {
        Stop();
        std::vector<Hold> all;
        for (const Watcher& w : watchers_) all.insert(all.end(), w.seen.begin(), w.seen.end());
        std::sort(all.begin(), all.end(), [](const Hold& a, const Hold& b) { return a.fromUs < b.fromUs; });
        return all;
    }
    // The watchers' thread ids (a watch of the process's own real-time
    // threads leaves them out).
    std::vector<pid_t> Tids() const {
        std::vector<pid_t> tids;
        for (const Watcher& w : watchers_) tids.push_back(w.tid);
        return tids;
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
    struct Watcher {
        int cpu = 0;
        pid_t tid = 0;           // set before the watcher counts itself started
        std::vector<Hold> seen;  // the watcher's own until it is joined
        std::thread thread;
    };

    void Watch(Watcher& w) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(w.cpu, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        sched_param sp{};
        sp.sched_priority = sched_get_priority_max(SCHED_RR);
        const int refused = pthread_setschedparam(pthread_self(), SCHED_RR, &sp);
        if (refused != 0) {
            refusedCpu_.store(w.cpu, std::memory_order_relaxed);
            refused_.store(refused, std::memory_order_release);
        }
        w.tid = static_cast<pid_t>(syscall(SYS_gettid));
        started_.fetch_add(1, std::memory_order_release);
        while (!quit_.load(std::memory_order_relaxed)) {
            const long asked = SteadyUs() + 1000;
            const timespec until{asked / 1000000, (asked % 1000000) * 1000};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            const long woke = SteadyUs();
            if (woke - asked >= kStallUs) w.seen.push_back(Hold{asked, woke, woke - asked, w.cpu, "", Hold::kStall});
        }
    }
    void Stop() {
        quit_.store(true, std::memory_order_relaxed);
        for (auto& w : watchers_)
            if (w.thread.joinable()) w.thread.join();
    }

    std::vector<Watcher> watchers_;
    std::atomic<bool> quit_{false};
    std::atomic<size_t> started_{0};
    std::atomic<int> refused_{0};     // the error of a watcher refused its priority
    std::atomic<int> refusedCpu_{-1}; // and its processor
};

// One real-time thread as /proc shows it now: another process's at the
// audio threads' priority or above, or one of the process's own.
struct RealTimeThread {
    uint64_t ns = 0;   // processor time so far
    long startUs = 0;  // when it started (steady clock, to 10 ms)
    int cpu = -1;      // the processor it last ran on
    int priority = 0;
    bool own = false;  // a thread of this process
    std::string who;
};

// The whole of a small file of /proc, or "" when it cannot be read.
inline std::string ReadProcFile(const char* path) {
    char buf[1024];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

// Every such thread, by thread id: other processes' threads at the audio
// threads' priority or above and below the watchers', allowed on `cpus`;
// the process's own real-time threads but those in `ignored`. (Read with the
// system's own calls: a look at every thread of the machine takes some
// milliseconds as it is.)
inline std::map<pid_t, RealTimeThread> RealTimeThreads(const cpu_set_t& cpus, const std::vector<pid_t>& ignored = {}) {
    std::map<pid_t, RealTimeThread> found;
    const long audio = AudioPriority();
    const long watchers = sched_get_priority_max(SCHED_RR);
    const pid_t self = getpid();
    // /proc gives start times in clock ticks since boot; the steady clock
    // does not count time the machine slept.
    timespec boot{}, steady{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_MONOTONIC, &steady);
    const long bootToSteadyUs = (steady.tv_sec - boot.tv_sec) * 1000000L + (steady.tv_nsec - boot.tv_nsec) / 1000;
    const long tickUs = 1000000L / sysconf(_SC_CLK_TCK);
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) return found;
    char path[64];
    while (const dirent* process = ::readdir(processes)) {
        const pid_t pid = std::atoi(process->d_name);
        if (pid <= 0) continue;
        const bool own = pid == self;
        std::snprintf(path, sizeof path, "/proc/%d/task", pid);
        DIR* tasks = ::opendir(path);
        if (tasks == nullptr) continue;
        while (const dirent* task = ::readdir(tasks)) {
            const pid_t tid = std::atoi(task->d_name);
            if (tid <= 0) continue;
            if (own && std::find(ignored.begin(), ignored.end(), tid) != ignored.end()) continue;
            std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", pid, tid);
            const std::string stat = ReadProcFile(path);
            // Fields 22 (starttime), 39 (processor), 40 and 41 (rt_priority,
            // policy), counted from 3 after the name in parentheses.
            const size_t open = stat.find('(');
            const size_t close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size()) continue;
            std::vector<long> f;
            const char* p = stat.c_str() + close + 2;
            for (int field = 3; field <= 41 && *p != '\0'; ++field) {
                while (*p == ' ') ++p;
                f.push_back(std::strtol(p, nullptr, 10));  // the state letter (field 3) reads as 0
                while (*p != ' ' && *p != '\0') ++p;
            }
            if (f.size() < 39) continue;
            const long priority = f[40 - 3];
            const long policy = f[41 - 3];
            if (policy != SCHED_FIFO && policy != SCHED_RR) continue;
            if (!own) {
                if (priority < audio || priority >= watchers) continue;
                cpu_set_t allowed;
                CPU_ZERO(&allowed);
                if (sched_getaffinity(tid, sizeof allowed, &allowed) != 0) continue;
                CPU_AND(&allowed, &allowed, &cpus);
                if (CPU_COUNT(&allowed) == 0) continue;
            }
            std::snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", pid, tid);
            const std::string schedstat = ReadProcFile(path);
            if (schedstat.empty()) continue;
            RealTimeThread t;
            t.ns = std::strtoull(schedstat.c_str(), nullptr, 10);
            t.startUs = f[22 - 3] * tickUs + bootToSteadyUs;
            t.cpu = static_cast<int>(f[39 - 3]);
            t.own = own;
            t.priority = static_cast<int>(priority);
            const std::string whose =
                own ? "thread " + std::to_string(tid) + " of the program" : "process " + std::to_string(pid);
            t.who = stat.substr(open + 1, close - open - 1) + " (" + whose + ", priority " +
                    std::to_string(priority) + ")";
            found[tid] = t;
        }
        ::closedir(tasks);
    }
    ::closedir(processes);
    return found;
}

class NeighbourWatch {
public:
    static constexpr long kLookUs = 10000;

    // `ignored`: threads of the process left out (the stall watchers).
    // `alsoEachLook`, when given, runs after each look with the time it ran
    // the time before and the time it runs now.
    explicit NeighbourWatch(const cpu_set_t& cpus, std::vector<pid_t> ignored = {},
                            std::function<void(long, long)> alsoEachLook = {})
        : cpus_(cpus), ignored_(std::move(ignored)), also_(std::move(alsoEachLook)) {
        startUs_ = lastUs_ = lastAlsoUs_ = SteadyUs();
        known_ = RealTimeThreads(cpus_, ignored_);
        thread_ = std::thread([this] { Run(); });
    }
    ~NeighbourWatch() { Stop(); }
    NeighbourWatch(const NeighbourWatch&) = delete;
    NeighbourWatch& operator=(const NeighbourWatch&) = delete;

    // How many looks it has taken so far.
    int Looks() const { return looks_.load(std::memory_order_acquire); }

    // Looks a last time and stops; what other processes' threads held
    // between looks (Hold::kNeighbour).
    std::vector<Hold> Holds() {
        Stop();
        return holds_;
    }
    // Looks a last time and stops; what the process's own real-time threads
    // ran between looks (Hold::kOwn).
    std::vector<Hold> OwnRuns() {
        Stop();
        return own_;
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            const bool last = stopCv_.wait_for(lock, std::chrono::microseconds(kLookUs), [this] { return quit_; });
            Look();
            if (last) return;
        }
    }
    // A look reads each thread at some time while it lists them, which takes
    // some milliseconds: a thread's time between two looks fell between the
    // start of the one and the end of the other.
    void Look() {
        const long listed = SteadyUs();
        std::map<pid_t, RealTimeThread> seen = RealTimeThreads(cpus_, ignored_);
        const long now = SteadyUs();
        for (const auto& [tid, t] : seen) {
            const auto before = known_.find(tid);
            long from = lastUs_;
            uint64_t since = 0;
            if (before != known_.end() && before->second.startUs == t.startUs) {
                since = before->second.ns;
            } else if (t.startUs < startUs_ - 10000) {
                continue;  // an older thread raised since the last look: counted from the next one on
            } else {
                from = t.startUs;  // started since the watch began: all its time, since its start
            }
            if (t.ns <= since) continue;
            if (!t.own && !CPU_ISSET(t.cpu, &cpus_)) continue;  // ran elsewhere: held none of ours
            const Hold h{from,        now,  static_cast<long>((t.ns - since) / 1000),
                         t.cpu,       t.who, t.own ? Hold::kOwn : Hold::kNeighbour,
                         t.priority};
            (t.own ? own_ : holds_).push_back(h);
        }
        // A thread raised since the last look is known from here on.
        known_ = std::move(seen);
        lastUs_ = listed;
        if (also_) {
            const long at = SteadyUs();
            also_(lastAlsoUs_, at);
            lastAlsoUs_ = at;
        }
        looks_.fetch_add(1, std::memory_order_release);
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        stopCv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    const cpu_set_t cpus_;
    const std::vector<pid_t> ignored_;
    std::function<void(long, long)> also_;
    std::map<pid_t, RealTimeThread> known_;  // the looking thread's own once it runs
    std::vector<Hold> holds_;
    std::vector<Hold> own_;
    long startUs_ = 0;
    long lastUs_ = 0;      // when the last look began
    long lastAlsoUs_ = 0;  // when `also_` last ran
    std::atomic<int> looks_{0};
    std::mutex mutex_;
    std::condition_variable stopCv_;
    bool quit_ = false;
    std::thread thread_;
};
