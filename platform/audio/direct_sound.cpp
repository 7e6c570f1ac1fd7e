/*
 * Emulates DirectSound output over the active audio back-end. DirectSoundEnumerate and
 * DirectSoundCreate pick an output, and the device object hands out a silent primary buffer and
 * looping SoundBuffers, each owning a stream that pulls from it. The program fills a SoundBuffer
 * through Lock and Unlock while a play cursor moves over it, signalling the notification positions
 * it passes and counting halves played without being rewritten. On a test stream each pull moves
 * the cursor; on a paced device a pump thread moves it at the output rate into a ring queue that
 * pulls drain.
 */
#include "platform/audio/direct_sound.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/late_times.h"
#include "shared/relaxed.h"

const GUID IID_IDirectSoundNotify = {0x4D43534E, 0x4E4F, 0x5449, {'F', 'Y', 'S', 'O', 'U', 'N', 'D', '1'}};

namespace {

// Device GUIDs of this layer: a fixed tag and the output index.
constexpr uint32_t kDeviceTag = 0x4D434456;
// Data1 holds the fixed tag and Data2 the output index, cut to 16 bits; DirectSoundCreate rebuilds
// this GUID from Data2, so only GUIDs made here are accepted.
GUID DeviceGuid(int index) {
    GUID g{kDeviceTag, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    g.Data2 = static_cast<uint16_t>(index);
    return g;
}

bool IsOutputFormat(const WAVEFORMATEX* f) {
    return f != nullptr && f->wFormatTag == WAVE_FORMAT_PCM && f->nChannels == 2 && f->nSamplesPerSec == 44100 &&
           f->wBitsPerSample == 16 && f->nBlockAlign == 4;
}

// BadDevice and NoDriver both become DSERR_NODRIVER; Other, like any value outside the cases, ends
// as E_FAIL.
HRESULT OpenErrorResult(AudioOpenError e) {
    switch (e) {
        case AudioOpenError::None: return DS_OK;
        case AudioOpenError::Busy: return DSERR_ALLOCATED;
        case AudioOpenError::NoMemory: return E_OUTOFMEMORY;
        case AudioOpenError::BadFormat: return DSERR_BADFORMAT;
        case AudioOpenError::BadDevice:
        case AudioOpenError::NoDriver: return DSERR_NODRIVER;
        case AudioOpenError::Other: break;
    }
    return E_FAIL;
}

uint64_t NowNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Frames the pump keeps queued beyond two server periods, and the bounds of
// the pump's step interval: a sixteenth of a half-buffer, so that the cursor
// moves finely enough for the smallest buffers while a larger buffer's pump
// does not wake hundreds of times a second for nothing (the default 100 ms
// half-buffer steps every 6.25 ms; buffers of the polling path, up to 40 ms,
// keep steps of at most 2.5 ms).
constexpr uint32_t kQueueMarginFrames = 128;
constexpr long kPumpStepMinNs = 500000;
constexpr long kPumpStepMaxNs = 8000000;

// The multiply is done in 64 bits. Worked values: a 200 ms buffer of 8,820 frames has 100 ms
// halves, giving 6,250,000 ns; a 16-byte buffer of 4 frames gives about 2,834 ns and is raised to
// the 500,000 ns floor.
long PumpStepNs(uint32_t bufferFrames) {
    const long sixteenthOfHalf = static_cast<long>(uint64_t{bufferFrames} / 2 * 1000000000ull / 44100 / 16);
    return std::clamp(sixteenthOfHalf, kPumpStepMinNs, kPumpStepMaxNs);
}
// About 371 ms of audio; a power of two, so the free-running 32-bit head and tail indices stay
// consistent modulo it when they wrap.
constexpr uint32_t kQueueFrames = 16384;

// Primary buffer that carries no sound: it accepts only the output format, reports both positions
// as 0 and refuses Lock, while Play and Stop succeed without effect.
class PrimaryBuffer final : public IDirectSoundBuffer {
public:
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        if (const uint32_t forced = ForcedAudioResult(AudioCall::SetFormat)) return static_cast<HRESULT>(forced);
        if (format == nullptr) return E_INVALIDARG;
        return IsOutputFormat(format) ? DS_OK : DSERR_BADFORMAT;
    }
    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        if (play) *play = 0;
        if (write) *write = 0;
        return DS_OK;
    }
    HRESULT Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t) override {
        return DSERR_PRIOLEVELNEEDED;
    }
    HRESULT Unlock(void*, uint32_t, void*, uint32_t) override { return DSERR_INVALIDCALL; }
    HRESULT Play(uint32_t, uint32_t, uint32_t) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT QueryInterface(const GUID&, void** object) override {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t Release() override {
        const int left = --refs_;
        if (left == 0) delete this;
        return static_cast<uint32_t>(left);
    }

private:
    std::atomic<int> refs_{1};
};

class SoundBuffer final : public IDirectSoundBuffer, public IDirectSoundNotify, public AudioSource {
public:
    // Frames are bytes / 4 (16-bit stereo). CreateSoundBuffer has made bytes a multiple of 8 of at
    // least 16, so frames_ is even and both halves hold whole frames.
    SoundBuffer(int output, uint32_t bytes, bool notify)
        : output_(output), bytes_(bytes), frames_(bytes / 4), notify_(notify), pumpStepNs_(PumpStepNs(bytes / 4)),
          data_(bytes / 4, 0), fresh_(bytes / 4, 0), queue_(kQueueFrames, 0) {}

    // Must come before Play, which reads streamPaced_ and starts stream_; pacing picks between
    // pump and direct pull for the buffer's life.
    void SetStream(std::unique_ptr<AudioStream> s) {
        stream_ = std::move(s);
        streamPaced_ = stream_->Paced();
    }
    int Output() const { return output_; }

    SoundBufferStats Stats() const {
        SoundBufferStats s{};
        s.framesPlayed = played_.load(std::memory_order_relaxed);
        s.lateHalves = late_.load(std::memory_order_relaxed);
        s.queueUnderruns = queueUnderruns_.load(std::memory_order_relaxed);
        s.deviceUnderflows = stream_ ? stream_->DeviceUnderflows() : 0;
        return s;
    }
    SoundBufferLateTimes LateTimesNoted() const { return {lateTimes_.Read(), queueUnderrunTimes_.Read()}; }

    // IDirectSoundBuffer
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }

    // The write position is 32 frames past the play cursor, wrapping: with 8,820 frames and the
    // cursor at 8,800 it is frame 12, byte 48.
    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        const uint32_t c = cursor_.load(std::memory_order_acquire);
        if (play) *play = c * 4;
        if (write) *write = ((c + 32) % frames_) * 4;
        return DS_OK;
    }

    // Byte ranges must be frame-aligned; a range running past the end continues at offset 0. With
    // an 800-byte buffer, offset 700 for 200 bytes gives 100 bytes at 700 and 100 at 0. Nothing
    // counts as written until Unlock.
    HRESULT Lock(uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* bytes1, void** ptr2, uint32_t* bytes2,
                 uint32_t flags) override {
        if (ptr1 == nullptr || bytes1 == nullptr || flags != 0 || offset >= bytes_ || bytes == 0 ||
            bytes > bytes_ || (offset % 4) != 0 || (bytes % 4) != 0) {
            return E_INVALIDARG;
        }
        auto* base = reinterpret_cast<uint8_t*>(data_.data());
        const uint32_t first = std::min(bytes, bytes_ - offset);
        *ptr1 = base + offset;
        *bytes1 = first;
        if (ptr2) *ptr2 = first < bytes ? base : nullptr;
        if (bytes2) *bytes2 = bytes - first;
        return DS_OK;
    }

    // Only ranges given back here are marked fresh, which is what the late-half count checks; null
    // or empty parts are skipped, and a pointer outside data_ fails the call.
    HRESULT Unlock(void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2) override {
        if (!MarkWritten(ptr1, bytes1) || !MarkWritten(ptr2, bytes2)) return E_INVALIDARG;
        return DS_OK;
    }

    // A second Play while playing changes nothing. Advance signals only positions strictly past
    // the old cursor, so those at the current cursor are signalled here; the cursor keeps its
    // place from Stop.
    HRESULT Play(uint32_t, uint32_t, uint32_t) override {
        std::lock_guard<std::mutex> lock(control_);
        if (playing_) return DS_OK;
        playing_ = true;
        firstHalf_ = true;
        halfStale_ = false;
        const uint32_t c = cursor_.load(std::memory_order_relaxed);
        for (const auto& n : positions_)
            if (n.first == c) SetEvent(n.second);
        if (streamPaced_) {
            consumed_.store(0, std::memory_order_relaxed);
            lastPullFrames_.store(0, std::memory_order_relaxed);
            produced_ = 0;
            qHead_.store(0, std::memory_order_relaxed);
            qTail_.store(0, std::memory_order_relaxed);
            pumpQuit_.store(false, std::memory_order_relaxed);
            // The queue starts with silence of its target length, so the cursor
            // starts at the output rate from its position.
            for (uint32_t i = 0; i < 2 * 128 + kQueueMarginFrames; ++i) RelaxedStore(queue_[i], 0u);
            qTail_.store(2 * 128 + kQueueMarginFrames, std::memory_order_release);
            // Counting the primed silence as produced makes the pump's first level 384; before any
            // pull the period floor of 64 gives a target of 256, so the pump starts 2.5 % slow.
            produced_ = 2 * 128 + kQueueMarginFrames;
            filling_ = true;
            pump_ = std::thread([this] { PumpLoop(); });
        }
        stream_->Start();
        return DS_OK;
    }

    // The stream stops first, so pulls have ended before the pump is told to quit and joined; the
    // next Play rebuilds the queue.
    HRESULT Stop() override {
        std::lock_guard<std::mutex> lock(control_);
        if (!playing_) return DS_OK;
        stream_->Stop();
        if (pump_.joinable()) {
            pumpQuit_.store(true, std::memory_order_release);
            pump_.join();
        }
        playing_ = false;
        return DS_OK;
    }

    // Only the notification interface is handed out, and only for buffers made with
    // DSBCAPS_CTRLPOSITIONNOTIFY; it is this same object with one more reference. *object is
    // cleared before any failure, forced ones included.
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (object == nullptr) return E_INVALIDARG;
        *object = nullptr;
        if (const uint32_t forced = ForcedAudioResult(AudioCall::QueryNotify)) return static_cast<HRESULT>(forced);
        if (std::memcmp(&iid, &IID_IDirectSoundNotify, sizeof(GUID)) != 0 || !notify_) return E_NOINTERFACE;
        ++refs_;
        *object = static_cast<IDirectSoundNotify*>(this);
        return DS_OK;
    }

    // At zero the stream and pump are stopped before the stream is destroyed, so no pull or pump
    // step touches a deleted object; the destructor is private.
    uint32_t Release() override {
        const int left = --refs_;
        if (left == 0) {
            Stop();
            stream_.reset();
            delete this;
        }
        return static_cast<uint32_t>(left);
    }

    // IDirectSoundNotify
    HRESULT SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions) override {
        if (const uint32_t forced = ForcedAudioResult(AudioCall::SetNotificationPositions))
            return static_cast<HRESULT>(forced);
        // Byte offsets become frames by dividing by 4, so offset 17,640 becomes frame 4,410. The
        // list changes only while stopped because Advance reads positions_ without the lock. Any
        // bad entry rejects the whole call and keeps the old list; a count of 0 clears it.
        if (count > 0 && positions == nullptr) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(control_);
        if (playing_) return DSERR_INVALIDCALL;
        std::vector<std::pair<uint32_t, EventHandle>> list;
        for (uint32_t i = 0; i < count; ++i) {
            if (positions[i].dwOffset >= bytes_ || positions[i].hEventNotify == nullptr) return E_INVALIDARG;
            list.emplace_back(positions[i].dwOffset / 4, positions[i].hEventNotify);
        }
        positions_ = std::move(list);
        return DS_OK;
    }

    // AudioSource: on a test stream the pull moves the cursor itself; on a real
    // device it drains the pump's queue.
    void Pull(int16_t* out, uint32_t frames) override {
        auto* dst = reinterpret_cast<uint32_t*>(out);
        if (!streamPaced_) {
            Advance(dst, frames);
            return;
        }
        uint32_t head = qHead_.load(std::memory_order_relaxed);
        const uint32_t avail = qTail_.load(std::memory_order_acquire) - head;
        // The queue starts primed for 128-frame periods. A server with longer
        // periods gets silence, and takes nothing, until the queue holds its
        // target for them once: taking a period from a queue that cannot yet
        // hold it would leave it short of the next periods, while the pump
        // makes up for the lack only slowly.
        if (filling_) {
            lastPullFrames_.store(frames, std::memory_order_relaxed);
            // Example: 256-frame pulls need 2 × 256 + 128 = 640 frames, so after the 384 primed
            // frames they get silence until the pump adds 256 more; 128-frame pulls pass at once.
            // Silent pulls are not counted as consumed, so the pump's level rises while filling.
            if (avail < std::min(2 * frames + kQueueMarginFrames, kQueueFrames)) {
                std::memset(dst, 0, static_cast<size_t>(frames) * 4);
                return;
            }
            filling_ = false;
        }
        const uint32_t n = std::min(avail, frames);
        for (uint32_t i = 0; i < n; ++i) dst[i] = RelaxedLoad(queue_[(head + i) % kQueueFrames]);
        qHead_.store(head + n, std::memory_order_release);
        // A short queue is padded with silence and counted as an underrun; consumed_ still grows
        // by every frame asked for.
        if (n < frames) {
            std::memset(dst + n, 0, static_cast<size_t>(frames - n) * 4);
            queueUnderruns_.fetch_add(1, std::memory_order_relaxed);
            queueUnderrunTimes_.NoteNow();
        }
        consumed_.fetch_add(frames, std::memory_order_relaxed);
        lastPullFrames_.store(frames, std::memory_order_relaxed);
    }

private:
    ~SoundBuffer() override = default;

    bool MarkWritten(void* ptr, uint32_t bytes) {
        if (ptr == nullptr || bytes == 0) return true;
        auto* base = reinterpret_cast<uint8_t*>(data_.data());
        auto* p = static_cast<uint8_t*>(ptr);
        if (p < base || p + bytes > base + bytes_) return false;
        const size_t first = static_cast<size_t>(p - base) / 4;
        for (size_t i = 0; i < bytes / 4; ++i) RelaxedStore(fresh_[first + i], uint8_t{1});
        return true;
    }

    // Moves the play cursor by `frames`, copying what it passes to `out`, and
    // signals the notification positions it reaches.
    void Advance(uint32_t* out, uint32_t frames) {
        // Each pass stops at the next half boundary, so the end-of-half resets happen exactly when
        // a half finishes. With 8,820 frames, the cursor at 4,400 asked for 20 moves 10 to 4,410,
        // ends the first half, then 10 more to 4,420.
        const uint32_t half = frames_ / 2;
        while (frames > 0) {
            const uint32_t c = cursor_.load(std::memory_order_relaxed);
            const uint32_t boundary = c < half ? half : frames_;
            const uint32_t m = std::min(frames, boundary - c);
            for (uint32_t i = 0; i < m; ++i) {
                out[i] = RelaxedLoad(data_[c + i]);
                // A half is late from its first frame that was not written
                // since it last played (the first half after Play excepted).
                if (RelaxedLoad(fresh_[c + i]) == 0 && !halfStale_) {
                    halfStale_ = true;
                    if (!firstHalf_) {
                        late_.fetch_add(1, std::memory_order_relaxed);
                        lateTimes_.NoteNow();
                    }
                }
                // Clearing the mark means a frame must be written again before its next pass or
                // its half counts as late.
                RelaxedStore(fresh_[c + i], uint8_t{0});
            }
            out += m;
            frames -= m;
            const uint32_t end = c + m;
            cursor_.store(end == frames_ ? 0 : end, std::memory_order_release);
            played_.fetch_add(m, std::memory_order_relaxed);
            if (end == boundary) {
                halfStale_ = false;
                firstHalf_ = false;
            }
            for (const auto& n : positions_) {
                // A position at frame 0 is taken as frames_ so that it fires when a pass wraps,
                // since only positions after c up to end are signalled.
                const uint32_t p = n.first == 0 ? frames_ : n.first;
                if (p > c && p <= end) SetEvent(n.second);
            }
        }
    }

    // Moves `frames` frames from the cursor into the queue (as many as fit).
    void Pump(uint64_t frames) {
        // Only the pump thread (and Play before it starts) moves qTail_ and produced_, and only
        // Pull moves qHead_, so free space needs no lock.
        const uint32_t space = kQueueFrames - (qTail_.load(std::memory_order_relaxed) -
                                               qHead_.load(std::memory_order_acquire));
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames, space));
        uint32_t tail = qTail_.load(std::memory_order_relaxed);
        uint32_t chunk[512];
        while (n > 0) {
            const uint32_t m = std::min<uint32_t>(n, 512);
            Advance(chunk, m);
            for (uint32_t i = 0; i < m; ++i) RelaxedStore(queue_[(tail + i) % kQueueFrames], chunk[i]);
            tail += m;
            qTail_.store(tail, std::memory_order_release);
            produced_ += m;
            n -= m;
        }
    }

    // Moves the cursor at the output rate in steps of 0.5 to 8 ms. The
    // rate leans up to 5 % toward keeping the queue at its target (two server
    // periods and a margin), so it follows the frames the server actually takes
    // while late or bunched server periods do not move the cursor in bursts.
    void PumpLoop() {
        RaiseCurrentThreadPriority();
        // Deadlines are absolute on CLOCK_MONOTONIC, so oversleeping one step shortens the next
        // sleep instead of drifting; frames owed still come from the measured time.
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        uint64_t lastNs = NowNs();
        double owed = 0.0;
        while (!pumpQuit_.load(std::memory_order_acquire)) {
            next.tv_nsec += pumpStepNs_;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            const uint64_t now = NowNs();
            const double ms = static_cast<double>(now - lastNs) * 1e-6;
            lastNs = now;
            const uint64_t period = std::max<uint64_t>(lastPullFrames_.load(std::memory_order_relaxed), 64);
            const double target = static_cast<double>(2 * period + kQueueMarginFrames);
            const uint64_t consumed = consumed_.load(std::memory_order_relaxed);
            const double level = produced_ > consumed ? static_cast<double>(produced_ - consumed) : 0.0;
            // Nothing is pumped and the owed fraction is dropped; lastNs has already moved on, so
            // the skipped time is never paid back.
            if (level > 3.0 * target) {
                owed = 0.0;  // the server has stopped taking frames
                continue;
            }
            // A level of 0 leans +5 %, the target 0 %, twice the target or more -5 %. At target a
            // 6.25 ms step owes 275.625 frames: 275 are pumped and 0.625 carried over.
            const double lean = std::clamp((target - level) / target, -1.0, 1.0) * 0.05;
            owed += ms * 44.1 * (1.0 + lean);
            const auto n = static_cast<uint64_t>(owed);
            owed -= static_cast<double>(n);
            Pump(n);
            timespec cur{};
            clock_gettime(CLOCK_MONOTONIC, &cur);
            // Only once at least a second behind, judged by whole seconds, is the deadline moved
            // to now; smaller lags are made up by steps that do not sleep.
            if (cur.tv_sec > next.tv_sec + 1) next = cur;  // far behind: no burst of steps
        }
    }

    std::atomic<int> refs_{1};
    const int output_;
    const uint32_t bytes_;
    const uint32_t frames_;
    const bool notify_;
    const long pumpStepNs_;
    std::vector<uint32_t> data_;   // the looping buffer, one word per frame
    std::vector<uint8_t> fresh_;   // frame written since it last played
    std::unique_ptr<AudioStream> stream_;
    bool streamPaced_ = false;

    std::mutex control_;
    bool playing_ = false;
    std::vector<std::pair<uint32_t, EventHandle>> positions_;  // frame offset, event
    std::atomic<uint32_t> cursor_{0};
    std::atomic<uint64_t> played_{0};
    std::atomic<uint64_t> late_{0};
    LateTimes lateTimes_;
    // firstHalf_ spares the first half after Play from the late count; halfStale_ keeps each half
    // to one count per pass.
    bool firstHalf_ = true;
    bool halfStale_ = false;

    // Pump and its queue (real devices only).
    std::thread pump_;
    std::atomic<bool> pumpQuit_{false};
    std::vector<uint32_t> queue_;
    std::atomic<uint32_t> qHead_{0};
    std::atomic<uint32_t> qTail_{0};
    uint64_t produced_ = 0;
    std::atomic<uint64_t> consumed_{0};
    std::atomic<uint64_t> lastPullFrames_{0};
    std::atomic<uint64_t> queueUnderruns_{0};
    LateTimes queueUnderrunTimes_;
    bool filling_ = false;  // Pull's own, set by Play before the stream starts
};

class DirectSoundObject final : public IDirectSound {
public:
    explicit DirectSoundObject(int output) : output_(output) {}

    HRESULT SetCooperativeLevel(void*, uint32_t level) override {
        if (const uint32_t forced = ForcedAudioResult(AudioCall::SetCooperativeLevel))
            return static_cast<HRESULT>(forced);
        if (level < 1 || level > 4) return E_INVALIDARG;
        level_ = level;
        return DS_OK;
    }

    // Arguments are checked before forced results. A primary buffer must have no size or format; a
    // secondary one needs the output format and at least 16 bytes in multiples of 8.
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override {
        if (buffer == nullptr || desc == nullptr || desc->dwSize != sizeof(DSBUFFERDESC)) return E_INVALIDARG;
        *buffer = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        if (level_ == 0) return DSERR_UNINITIALIZED;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (const uint32_t forced = ForcedAudioResult(AudioCall::CreatePrimaryBuffer))
                return static_cast<HRESULT>(forced);
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return E_INVALIDARG;
            auto* p = new (std::nothrow) PrimaryBuffer;
            if (p == nullptr) return E_OUTOFMEMORY;
            *buffer = p;
            return DS_OK;
        }
        if (const uint32_t forced = ForcedAudioResult(AudioCall::CreateSoundBuffer))
            return static_cast<HRESULT>(forced);
        if (desc->lpwfxFormat == nullptr) return E_INVALIDARG;
        if (!IsOutputFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
        if (desc->dwBufferBytes < 16 || (desc->dwBufferBytes % 8) != 0) return E_INVALIDARG;
        auto* b = new (std::nothrow)
            SoundBuffer(output_, desc->dwBufferBytes, (desc->dwFlags & DSBCAPS_CTRLPOSITIONNOTIFY) != 0);
        if (b == nullptr) return E_OUTOFMEMORY;
        AudioOpenError error = AudioOpenError::None;
        // The buffer becomes the stream's source before its stream is set; on failure Release
        // deletes it, and a failed open that names no error gives E_FAIL.
        auto stream = ActiveAudioBackend().Open(output_, b, error);
        if (!stream) {
            b->Release();
            return error == AudioOpenError::None ? E_FAIL : OpenErrorResult(error);
        }
        b->SetStream(std::move(stream));
        *buffer = b;
        return DS_OK;
    }

    uint32_t Release() override {
        const int left = --refs_;
        if (left == 0) delete this;
        return static_cast<uint32_t>(left);
    }

private:
    ~DirectSoundObject() override = default;
    std::atomic<int> refs_{1};
    const int output_;
    uint32_t level_ = 0;
};

}  // namespace

// The default device comes first with a null GUID, then each output with its GUID and described
// name; a callback result of 0 stops the listing. With no outputs nothing is called and the result
// is DS_OK.
HRESULT DirectSoundEnumerate(LPDSENUMCALLBACK callback, void* context) {
    if (const uint32_t forced = ForcedAudioResult(AudioCall::DirectSoundEnumerate))
        return static_cast<HRESULT>(forced);
    if (callback == nullptr) return E_INVALIDARG;
    const auto& outputs = AudioOutputs();
    if (outputs.empty()) return DS_OK;
    if (callback(nullptr, "Primary Sound Driver", "", context) == 0) return DS_OK;
    for (size_t i = 0; i < outputs.size(); ++i) {
        GUID g = DeviceGuid(static_cast<int>(i));
        if (callback(&g, DirectSoundDescription(outputs[i].name).c_str(), "", context) == 0) break;
    }
    return DS_OK;
}

std::string DirectSoundDescription(const std::string& outputName) { return outputName + " (DirectX)"; }

// A null device takes the default output; otherwise the GUID must match one DirectSoundEnumerate
// made and its index must be in the cached list.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** object, void* outer) {
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    if (const uint32_t forced = ForcedAudioResult(AudioCall::DirectSoundCreate)) return static_cast<HRESULT>(forced);
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    int index;
    if (device == nullptr) {
        index = DefaultAudioOutput();
    } else {
        const GUID g = DeviceGuid(device->Data2);
        if (std::memcmp(device, &g, sizeof(GUID)) != 0) return DSERR_NODRIVER;
        index = ResolveAudioOutput(device->Data2);
    }
    if (index < 0) return DSERR_NODRIVER;
    auto* ds = new (std::nothrow) DirectSoundObject(index);
    if (ds == nullptr) return E_OUTOFMEMORY;
    *object = ds;
    return DS_OK;
}

// Primary buffers and null give zeroed stats, as dynamic_cast finds no SoundBuffer.
SoundBufferStats GetSoundBufferStats(IDirectSoundBuffer* buffer) {
    auto* b = dynamic_cast<SoundBuffer*>(buffer);
    return b ? b->Stats() : SoundBufferStats{};
}

SoundBufferLateTimes GetSoundBufferLateTimes(IDirectSoundBuffer* buffer) {
    auto* b = dynamic_cast<SoundBuffer*>(buffer);
    return b ? b->LateTimesNoted() : SoundBufferLateTimes{};
}

int SoundBufferOutputIndex(IDirectSoundBuffer* buffer) {
    auto* b = dynamic_cast<SoundBuffer*>(buffer);
    return b ? b->Output() : -1;
}
