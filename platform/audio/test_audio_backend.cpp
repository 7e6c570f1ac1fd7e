/*
 * Implements the test back-end. Open hands out Stream objects, and each one lists itself in the
 * owner's live_ under the owner's mutex and removes itself when destroyed. Start stamps a stream
 * with a rising start count, so Pull can pick the running stream started most recently and call
 * its source outside the lock. Each call kind has its own forced-result slot, which counts down
 * its skips, returns its result once and then clears.
 */
#include "platform/audio/test_audio_backend.h"

#include <algorithm>

class TestAudioBackend::Stream final : public AudioStream {
public:
    Stream(TestAudioBackend* owner, AudioSource* source) : owner_(owner), source_(source) {}
    // Takes the owner's mutex, so the back-end must outlive every stream it opened.
    ~Stream() override {
        std::lock_guard<std::mutex> lock(owner_->m_);
        auto& v = owner_->live_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    bool Start() override {
        std::lock_guard<std::mutex> lock(owner_->m_);
        running_ = true;
        // Every start gets a larger number, a restart of the same stream included, so the stream
        // started last is the one Pull plays.
        startOrder_ = ++owner_->starts_;
        return true;
    }
    void Stop() override {
        std::lock_guard<std::mutex> lock(owner_->m_);
        running_ = false;
    }
    bool Paced() const override { return false; }

    TestAudioBackend* owner_;
    AudioSource* source_;
    bool running_ = false;
    int startOrder_ = 0;
};

void TestAudioBackend::ForceResult(AudioCall call, uint32_t result, int skip) {
    std::lock_guard<std::mutex> lock(m_);
    forced_[static_cast<size_t>(call)] = Forced{result, skip};
}

uint32_t TestAudioBackend::ForcedResult(AudioCall call) {
    std::lock_guard<std::mutex> lock(m_);
    Forced& f = forced_[static_cast<size_t>(call)];
    // A zero result means nothing is forced. The slot clears after its one non-zero return:
    // ForceResult(call, 7, 2) yields 0, 0, 7, then 0 again.
    if (f.result == 0) return 0;
    if (f.skip > 0) {
        --f.skip;
        return 0;
    }
    const uint32_t r = f.result;
    f.result = 0;
    return r;
}

std::unique_ptr<AudioStream> TestAudioBackend::Open(int output, AudioSource* source, AudioOpenError& error) {
    std::lock_guard<std::mutex> lock(m_);
    // The pending error is consumed on every open, so FailNextOpen affects exactly one Open.
    error = openError_;
    openError_ = AudioOpenError::None;
    if (error != AudioOpenError::None) return nullptr;
    if (output < 0 || output >= static_cast<int>(outputs_.size())) {
        error = AudioOpenError::BadDevice;
        return nullptr;
    }
    auto s = std::make_unique<Stream>(this, source);
    live_.push_back(s.get());
    lastOutput_ = output;
    return s;
}

std::vector<uint32_t> TestAudioBackend::Pull(uint32_t frames) {
    Stream* newest = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_);
        for (Stream* s : live_)
            if (s->running_ && (newest == nullptr || s->startOrder_ > newest->startOrder_)) newest = s;
    }
    // The source is pulled after the lock is released, so a source that calls back into the
    // back-end does not block on m_.
    if (newest == nullptr) return {};
    // Each word holds one 4-byte frame of two 16-bit samples, so the source writes frames*2
    // samples into it.
    std::vector<uint32_t> out(frames);
    newest->source_->Pull(reinterpret_cast<int16_t*>(out.data()), frames);
    return out;
}

int TestAudioBackend::LiveStreams() const {
    std::lock_guard<std::mutex> lock(m_);
    return static_cast<int>(live_.size());
}

int TestAudioBackend::LastOpenedOutput() const {
    std::lock_guard<std::mutex> lock(m_);
    return lastOutput_;
}

bool TestAudioBackend::AnyStreamRunning() const {
    std::lock_guard<std::mutex> lock(m_);
    for (Stream* s : live_)
        if (s->running_) return true;
    return false;
}
