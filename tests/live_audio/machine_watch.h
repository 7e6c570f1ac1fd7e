// What the machine did to the process while a take played, each with its
// time on the steady clock, so that a late buffer can be set beside what
// happened just before it.
//
// StallWatch: one thread per processor of the process, pinned to it at the
// highest real-time priority there is, measures how much later than asked
// each 1 ms sleep ends, and keeps every wake-up 1 ms late or more as a stall
// of that processor, from the asked time to the wake-up. The program's own
// threads all run below that priority (its audio threads 10 below), so none
// of them, even one that holds its processor for as long as it likes, can
// hold a watcher off: a stall is what the machine did to the process (the
// kernel, other processes' threads of the highest priority, a virtual
// machine's host taking the processor away). Where the system refuses a
// watcher that priority it runs as it is, and what it sees includes the
// program's own threads: RealTime() is then false, and Why() says why.
//
// NeighbourWatch: threads of other processes at the audio threads' priority
// or above, allowed on the process's processors, hold the program's audio
// threads off while the watchers, above them, run on. A thread of normal
// priority lists them from /proc every 10 ms while the take plays and keeps
// the processor time each had between two looks (a thread that started
// since the watch began, all its time from its start; /proc gives that to
// 10 ms), so a thread that starts and ends within the take is seen when it
// lives for one look. A list takes some
// milliseconds of processor time at normal priority, which the program's
// real-time threads never wait for.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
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

// The audio threads' real-time priority (platform/threads.cpp raises them
// there), and the watchers' above it.
inline int AudioPriority() { return sched_get_priority_max(SCHED_RR) - 10; }

// A span in which the machine held a processor, or part of its time, away
// from the program.
struct Hold {
    long fromUs = 0;  // between these times (steady clock)
    long toUs = 0;
    long heldUs = 0;  // for this long: a stall for the whole span, another process's thread for its processor time
    int cpu = -1;     // the stalled processor; -1 for another process's thread
    std::string who;  // that thread, by name, process and priority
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
        started_.fetch_add(1, std::memory_order_release);
        while (!quit_.load(std::memory_order_relaxed)) {
            const long asked = SteadyUs() + 1000;
            const timespec until{asked / 1000000, (asked % 1000000) * 1000};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            const long woke = SteadyUs();
            if (woke - asked >= kStallUs) w.seen.push_back(Hold{asked, woke, woke - asked, w.cpu, ""});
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

// One thread of another process at the audio threads' priority or above,
// allowed on `cpus`, as /proc shows it now.
struct RealTimeThread {
    uint64_t ns = 0;       // processor time so far
    long startUs = 0;      // when it started (steady clock, to 10 ms)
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

// Every such thread, by thread id. (Read with the system's own calls: a
// look at every thread of the machine takes some milliseconds as it is.)
inline std::map<pid_t, RealTimeThread> RealTimeNeighbours(const cpu_set_t& cpus) {
    std::map<pid_t, RealTimeThread> found;
    const long audio = AudioPriority();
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
        if (pid <= 0 || pid == self) continue;
        std::snprintf(path, sizeof path, "/proc/%d/task", pid);
        DIR* tasks = ::opendir(path);
        if (tasks == nullptr) continue;
        while (const dirent* task = ::readdir(tasks)) {
            const pid_t tid = std::atoi(task->d_name);
            if (tid <= 0) continue;
            std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", pid, tid);
            const std::string stat = ReadProcFile(path);
            // Fields 22 (starttime), 40 and 41 (rt_priority, policy), counted
            // from 3 after the name in parentheses.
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
            if ((policy != SCHED_FIFO && policy != SCHED_RR) || priority < audio) continue;
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            if (sched_getaffinity(tid, sizeof allowed, &allowed) != 0) continue;
            CPU_AND(&allowed, &allowed, &cpus);
            if (CPU_COUNT(&allowed) == 0) continue;
            std::snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", pid, tid);
            const std::string schedstat = ReadProcFile(path);
            if (schedstat.empty()) continue;
            RealTimeThread t;
            t.ns = std::strtoull(schedstat.c_str(), nullptr, 10);
            t.startUs = f[22 - 3] * tickUs + bootToSteadyUs;
            t.who = stat.substr(open + 1, close - open - 1) + " (process " + std::to_string(pid) + ", priority " +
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

    // `alsoEachLook`, when given, runs after each look with the time of the
    // look before it and of this one.
    explicit NeighbourWatch(const cpu_set_t& cpus, std::function<void(long, long)> alsoEachLook = {})
        : cpus_(cpus), also_(std::move(alsoEachLook)) {
        startUs_ = lastUs_ = SteadyUs();
        known_ = RealTimeNeighbours(cpus_);
        thread_ = std::thread([this] { Run(); });
    }
    ~NeighbourWatch() { Stop(); }
    NeighbourWatch(const NeighbourWatch&) = delete;
    NeighbourWatch& operator=(const NeighbourWatch&) = delete;

    // How many looks it has taken so far.
    int Looks() const { return looks_.load(std::memory_order_acquire); }

    // Looks a last time and stops; what each thread held between looks.
    std::vector<Hold> Holds() {
        Stop();
        return holds_;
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
    void Look() {
        const long now = SteadyUs();
        std::map<pid_t, RealTimeThread> seen = RealTimeNeighbours(cpus_);
        for (const auto& [tid, t] : seen) {
            const auto before = known_.find(tid);
            long from = lastUs_;
            uint64_t since = 0;
            if (before != known_.end() && before->second.startUs == t.startUs) {
                since = before->second.ns;
            } else if (t.startUs < startUs_ - 10000) {
                continue;  // an older thread raised since the last look: counted from the next one on
            } else {
                from = t.startUs;  // started since the watch began: all its time
            }
            if (t.ns > since) holds_.push_back(Hold{from, now, static_cast<long>((t.ns - since) / 1000), -1, t.who});
        }
        // A thread raised since the last look is known from here on.
        known_ = std::move(seen);
        if (also_) also_(lastUs_, now);
        lastUs_ = now;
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
    std::function<void(long, long)> also_;
    std::map<pid_t, RealTimeThread> known_;  // the looking thread's own once it runs
    std::vector<Hold> holds_;
    long startUs_ = 0;
    long lastUs_ = 0;
    std::atomic<int> looks_{0};
    std::mutex mutex_;
    std::condition_variable stopCv_;
    bool quit_ = false;
    std::thread thread_;
};
