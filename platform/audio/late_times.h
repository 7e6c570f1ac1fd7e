// When an output device found a buffer late: the steady-clock times (in
// nanoseconds) of the first kKept late buffers a device counted, so that a
// measurement can set each beside what else happened at that moment.
//
// Any thread may note a time (the device's own threads do, each at the
// moment it finds a buffer late) and any thread may read them. Noting costs a
// clock read and two atomic stores, and only happens when a buffer was late.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

class LateTimes {
public:
    static constexpr uint32_t kKept = 256;

    void NoteNow() noexcept {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const uint64_t ns =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
        const uint32_t i = noted_.fetch_add(1, std::memory_order_relaxed);
        if (i < kKept) {
            ns_[i].store(ns, std::memory_order_relaxed);
            ready_[i].store(true, std::memory_order_release);
        }
    }

    // The times noted so far, in the order their slots were taken; a slot
    // whose writer has not finished yet is left out.
    std::vector<uint64_t> Read() const {
        std::vector<uint64_t> times;
        const uint32_t n = std::min(noted_.load(std::memory_order_relaxed), kKept);
        for (uint32_t i = 0; i < n; ++i)
            if (ready_[i].load(std::memory_order_acquire)) times.push_back(ns_[i].load(std::memory_order_relaxed));
        return times;
    }

private:
    std::atomic<uint32_t> noted_{0};
    std::array<std::atomic<uint64_t>, kKept> ns_{};
    std::array<std::atomic<bool>, kKept> ready_{};
};
