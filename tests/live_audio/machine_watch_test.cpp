// The watches of what the machine does while a take plays
// (tests/live_audio/machine_watch.h): a stall is seen on its processor with
// its time; a thread of another process at the audio priority that starts
// and ends while the watch runs is seen with the processor time it had;
// watchers refused real-time priority say so.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/live_audio/machine_watch.h"

namespace {

const cpu_set_t g_processCpus = ProcessCpus();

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

// Spins until the calling thread has had `ms` of processor time.
void SpinForOwnTime(long ms) {
    timespec start{}, now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    do clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < ms * 1000000L);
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

// A thread at the watchers' own priority that holds one processor for 30 ms
// (first come, first served: the watcher waits until it is done) is a stall
// of that processor, seen with its length at its time. A stall of the
// machine's own next to the hold runs into it and moves its ends: the hold
// is tried again then, five times at most.
TEST(StallWatchTest, AStallIsSeenOnItsProcessorAtItsTime) {
    int cpu = 0;
    while (!CPU_ISSET(cpu, &g_processCpus)) ++cpu;
    std::string tries;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        StallWatch watch(g_processCpus);
        ASSERT_TRUE(watch.RealTime()) << watch.Why();
        long from = 0, to = 0;
        bool raised = false;
        std::thread([&] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            sched_param sp{};
            sp.sched_priority = sched_get_priority_max(SCHED_FIFO);
            raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0;
            from = SteadyUs();
            while (SteadyUs() - from < 30000) {
            }
            to = SteadyUs();
        }).join();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::vector<Hold> stalls = watch.Stalls();
        ASSERT_TRUE(raised) << "the holding thread could not get the highest real-time priority";
        // The stall of that processor that covers the most of the hold.
        const Hold* seen = nullptr;
        long most = 0;
        for (const Hold& h : stalls) {
            const long covered = std::min(h.toUs, to) - std::max(h.fromUs, from);
            if (h.cpu == cpu && covered > most) {
                seen = &h;
                most = covered;
            }
        }
        tries += "\n  try " + std::to_string(attempt) + ": ";
        if (seen == nullptr) {
            tries += "no stall of processor " + std::to_string(cpu) + " during the hold";
            continue;
        }
        EXPECT_EQ(seen->toUs - seen->fromUs, seen->heldUs);
        tries += "a stall from " + std::to_string(seen->fromUs - from) + " us to " + std::to_string(seen->toUs - to) +
                 " us after the hold's start and end";
        // The watcher asked to wake at most 1 ms after the hold began (it
        // slept then), and woke as soon as the hold let it.
        if (seen->fromUs >= from && seen->fromUs <= from + 1000 && seen->toUs >= to && seen->toUs <= to + 2000)
            return;
    }
    ADD_FAILURE() << "the 30 ms hold of processor " << cpu << " was not seen from its start to its end:" << tries;
}

// A thread of another process at the audio threads' priority, which the
// stall watchers do not see, starts after the watch began and ends before it
// stops. Run on a watched processor, it is seen with the processor time it
// had on that processor, between its start and its end. Run on a processor
// the watch does not watch, it is not counted, though it may run on a
// watched one as well (it is let onto one after it ran).
TEST(StallWatchTest, AnotherProcessAtTheAudioPriorityIsSeenWithItsTimeOnTheWatchedProcessors) {
    std::vector<int> ours;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &g_processCpus)) ours.push_back(cpu);
    cpu_set_t first, second, both;
    CPU_ZERO(&first);
    CPU_ZERO(&second);
    CPU_SET(ours.front(), &first);
    CPU_SET(ours.back(), &second);
    CPU_OR(&both, &first, &second);
    const struct {
        const char* what;
        const cpu_set_t* watched;
        const cpu_set_t* runsOn;  // while it spins; then it may run on `both`
        long seenMs;              // seen with this much or more; with none when 0
    } cases[] = {
        {"run on a watched processor", &g_processCpus, &g_processCpus, 45},
        {"run on a processor the watch does not watch", &first, &second, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.seenMs == 0 && ours.size() < 2) continue;  // one processor: there is no other
        NeighbourWatch watch(*c.watched);
        int spun[2], done[2];
        ASSERT_EQ(pipe(spun), 0);
        ASSERT_EQ(pipe(done), 0);
        const long forked = SteadyUs();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {  // raises itself, spins for 45 ms of its own time and waits to be let go
            close(done[1]);
            sched_param sp{};
            sp.sched_priority = AudioPriority();
            char ok = sched_setaffinity(0, sizeof(cpu_set_t), c.runsOn) == 0 &&
                              sched_setscheduler(0, SCHED_RR, &sp) == 0
                          ? 1
                          : 0;
            SpinForOwnTime(45);
            if (c.seenMs == 0 && sched_setaffinity(0, sizeof both, &both) != 0) ok = 0;
            if (write(spun[1], &ok, 1) != 1 || read(done[0], &ok, 1) < 0) _exit(1);
            _exit(0);
        }
        char raised = 0;
        const bool told = read(spun[0], &raised, 1) == 1;
        // Two looks at the child while it waits (each takes some milliseconds,
        // many more under a sanitizer), then it ends.
        const int looked = watch.Looks();
        for (int waited = 0; watch.Looks() < looked + 2 && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        close(done[1]);
        waitpid(child, nullptr, 0);
        const long ended = SteadyUs();
        const std::vector<Hold> holds = watch.Holds();
        for (int fd : {spun[0], spun[1], done[0]}) close(fd);
        ASSERT_TRUE(told && raised) << "the other process could not get the audio threads' priority";
        long heldUs = 0;
        const std::string process = "(process " + std::to_string(child) + ",";
        for (const Hold& h : holds) {
            if (h.who.find(process) == std::string::npos) continue;
            heldUs += h.heldUs;
            EXPECT_EQ(h.kind, Hold::kNeighbour);
            const bool watched = h.cpu >= 0 && CPU_ISSET(h.cpu, c.watched);
            EXPECT_TRUE(watched) << "counted on processor " << h.cpu << ", which the watch does not watch";
            EXPECT_GE(h.fromUs, forked - 10000) << "held before it started";
            EXPECT_LE(h.fromUs, ended) << "held after it ended";
        }
        std::string seen;
        for (const Hold& h : holds) seen += "\n  " + h.who + ": " + std::to_string(h.heldUs) + " us";
        if (c.seenMs > 0) {
            EXPECT_GE(heldUs, c.seenMs * 1000)
                << "a thread of another process at the audio priority was not seen with its time; seen:" << seen;
        } else {
            EXPECT_EQ(heldUs, 0) << "time another process's thread ran on a processor not watched was counted; seen:"
                                 << seen;
        }
    }
}

// A thread of the process at the audio threads' priority, pinned to one
// processor, is seen among the process's own real-time threads with the
// processor time it had there; the stall watchers, real-time threads of the
// process too, are left out.
TEST(StallWatchTest, TheProcesssOwnRealTimeThreadIsSeenOnItsProcessor) {
    int cpu = 0;
    while (!CPU_ISSET(cpu, &g_processCpus)) ++cpu;
    StallWatch stalls(g_processCpus);
    const std::vector<pid_t> watchers = stalls.Tids();
    NeighbourWatch watch(g_processCpus, watchers);
    std::atomic<pid_t> tid{0};
    std::atomic<bool> raised{false}, spun{false}, release{false};
    std::thread own([&] {
        tid.store(static_cast<pid_t>(syscall(SYS_gettid)));
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        sched_param sp{};
        sp.sched_priority = AudioPriority();
        raised.store(pthread_setschedparam(pthread_self(), SCHED_RR, &sp) == 0);
        SpinForOwnTime(45);
        spun.store(true);
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!spun.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int looked = watch.Looks();
    for (int waited = 0; watch.Looks() < looked + 2 && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<Hold> runs = watch.OwnRuns();
    release.store(true);
    own.join();
    stalls.Stalls();
    ASSERT_TRUE(raised.load()) << "the thread could not get the audio threads' priority";
    const std::string thread = "(thread " + std::to_string(tid.load()) + " of the program,";
    long ranUs = 0;
    std::string seen;
    for (const Hold& r : runs) {
        seen += "\n  " + r.who + ": " + std::to_string(r.heldUs) + " us on processor " + std::to_string(r.cpu);
        EXPECT_EQ(r.kind, Hold::kOwn);
        for (const pid_t w : watchers)
            EXPECT_EQ(r.who.find("(thread " + std::to_string(w) + " "), std::string::npos)
                << "a stall watcher counted among the program's threads: " << r.who;
        if (r.who.find(thread) == std::string::npos) continue;
        EXPECT_EQ(r.cpu, cpu) << "the thread's time counted on another processor than its own";
        ranUs += r.heldUs;
    }
    EXPECT_GE(ranUs, 45000) << "the process's own real-time thread was not seen with its time; seen:" << seen;
}

}  // namespace
