// Stalls processors now and then, as the host of a virtual machine does when
// it takes a machine's processors away: for measuring how the live output
// tests judge takes on such a machine.
//
//   stall_processors [--mean-gap MS] [--seconds S] CPU...
//
// One thread per processor named, pinned to it at the highest real-time
// priority (SCHED_FIFO), sleeps for a random time (exponential, MS on average,
// default 1,200) and then holds its processor: three times in five for 2 to
// 10 ms, else for 10 to 70 ms. Nothing of lower priority runs on that
// processor meanwhile, and the live output tests' stall watchers, of the same
// priority, wait too: they see the hold as a stall of the machine. On a
// machine of this project's kind this gives some 16 stalls over 10 ms in 20 s
// on two processors, the longest some 60 ms, as measured on a virtual
// machine that stalled by itself. Runs for S seconds (default until killed).
// Needs the right to real-time priority; exits 1 without it, 2 on a bad
// option.
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

long NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000L + t.tv_nsec / 1000;
}

void Stall(int cpu, double meanGapMs, long untilUs) {
    std::mt19937 random(static_cast<unsigned>(cpu * 7919 + NowUs()));
    std::exponential_distribution<double> gapMs(1.0 / meanGapMs);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (untilUs == 0 || NowUs() < untilUs) {
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(gapMs(random) * 1000)));
        const double ms = unit(random) < 0.6 ? 2 + unit(random) * 8 : 10 + unit(random) * 60;
        const long end = NowUs() + static_cast<long>(ms * 1000);
        while (NowUs() < end) {
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    double meanGapMs = 1200;
    long seconds = 0;
    std::vector<int> cpus;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mean-gap") == 0 && i + 1 < argc) {
            meanGapMs = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atol(argv[++i]);
        } else if (argv[i][0] >= '0' && argv[i][0] <= '9') {
            cpus.push_back(std::atoi(argv[i]));
        } else {
            std::fprintf(stderr, "stall_processors: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (cpus.empty() || meanGapMs <= 0) {
        std::fprintf(stderr, "usage: stall_processors [--mean-gap MS] [--seconds S] CPU...\n");
        return 2;
    }
    const long untilUs = seconds > 0 ? NowUs() + seconds * 1000000L : 0;
    std::vector<std::thread> threads;
    std::vector<std::atomic<int>> refused(cpus.size());
    std::atomic<size_t> tried{0};
    for (size_t i = 0; i < cpus.size(); ++i)
        threads.emplace_back([&, i] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpus[i], &one);
            sched_param sp{};
            sp.sched_priority = sched_get_priority_max(SCHED_FIFO);
            int error = pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            if (error == 0) error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
            refused[i].store(error);
            tried.fetch_add(1);
            // Every thread holds its processor, or none does.
            while (tried.load() < cpus.size()) std::this_thread::yield();
            for (const auto& r : refused)
                if (r.load() != 0) return;
            Stall(cpus[i], meanGapMs, untilUs);
        });
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < cpus.size(); ++i)
        if (refused[i].load() != 0) {
            std::fprintf(stderr, "stall_processors: processor %d cannot be held at real-time priority: %s\n", cpus[i],
                         std::strerror(refused[i].load()));
            return 1;
        }
    return 0;
}
