// The hand-over of an output's source between the thread that attaches and
// detaches it and the audio thread that pulls it. An attach publishes what was
// set up for the source; a detach returns once the audio thread no longer
// pulls the old source, and takes what its last pull wrote. The audio thread
// brackets each pull with Begin and End; a thread that never runs again (its
// server gone) holds no pull, so a detach then returns at once.
#pragma once

#include <atomic>
#include <thread>

#include "platform/audio/audio_backend.h"

class SourceSlot {
public:
    void Attach(AudioSource* s) { source_.store(s, std::memory_order_seq_cst); }

    void Detach() {
        source_.store(nullptr, std::memory_order_seq_cst);
        // Once the audio thread is seen not pulling, it sees no source until
        // the next attach (it marks itself pulling before it looks again).
        while (pulling_.load(std::memory_order_seq_cst)) std::this_thread::yield();
    }

    // The audio thread's: the source to pull now, or nullptr for silence. A
    // source returned must be followed by End once its pull is done.
    AudioSource* Begin() {
        // The first look takes what the last attach or detach published.
        AudioSource* s = source_.load(std::memory_order_acquire);
        if (s == nullptr) return nullptr;
        // Marked pulling before the source is looked at again, so a detach
        // either waits for this pull or is seen here.
        pulling_.store(true, std::memory_order_seq_cst);
        if (source_.load(std::memory_order_seq_cst) != s) {
            pulling_.store(false, std::memory_order_release);
            return nullptr;
        }
        return s;
    }

    // What the pull wrote is seen by the thread that detaches.
    void End() { pulling_.store(false, std::memory_order_release); }

private:
    std::atomic<AudioSource*> source_{nullptr};
    std::atomic<bool> pulling_{false};
};
