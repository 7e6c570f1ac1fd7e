/*
 * Implements waveOut-style devices on the active audio back-end. waveOutWrite pushes prepared
 * headers onto a device's queue ring under writeMutex. The back-end stream calls Pull, which
 * copies those buffers out back to back, moves each finished one to the done ring and posts the
 * semaphore. The device's own driver thread pops finished headers and runs the client callback
 * with WOM_DONE, counting deliveries so WaitIdle can block until they catch up. Each handle-taking
 * call first checks the handle against a global set of open devices; reset stops the stream, hands
 * back all pending buffers and restarts it, and close refuses while buffers remain.
 */
#include "platform/audio/wave_out.h"

#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>

#include "platform/audio/audio_backend.h"
#include "platform/audio/late_times.h"
#include "platform/system/threads.h"
#include "shared/relaxed.h"

namespace {

// Capacity of each ring; a write that finds 64 buffers queued fails with MMSYSERR_NOMEM.
constexpr uint32_t kQueueSlots = 64;

// Single-producer single-consumer ring of header pointers.
struct HeaderRing {
    WAVEHDR* slot[kQueueSlots] = {};
    std::atomic<uint32_t> head{0};  // next to pop
    std::atomic<uint32_t> tail{0};  // next to push

    bool Push(WAVEHDR* h) {
        const uint32_t t = tail.load(std::memory_order_relaxed);
        // Indices run freely and wrap as unsigned, so tail minus head is the fill count even
        // across the wrap (head 0xFFFFFFFF, tail 1 gives 2). Because 64 divides 2^32, the slot
        // index stays consistent across the wrap too.
        if (t - head.load(std::memory_order_acquire) >= kQueueSlots) return false;
        slot[t % kQueueSlots] = h;
        // The release store publishes the slot write to the consumer's acquire load of tail.
        tail.store(t + 1, std::memory_order_release);
        return true;
    }
    WAVEHDR* Pop() {
        const uint32_t h = head.load(std::memory_order_relaxed);
        if (h == tail.load(std::memory_order_acquire)) return nullptr;
        WAVEHDR* p = slot[h % kQueueSlots];
        // Releasing head lets the producer reuse the slot only after this read of it.
        head.store(h + 1, std::memory_order_release);
        return p;
    }
    bool Empty() const { return head.load(std::memory_order_acquire) == tail.load(std::memory_order_acquire); }
};

// Header flags are touched by the client's thread, by Pull and by the driver thread, so they
// always go through acquire and release accesses.
uint32_t Flags(const WAVEHDR* h) { return AcquireLoad(h->dwFlags); }
void SetFlags(WAVEHDR* h, uint32_t f) { ReleaseStore(h->dwFlags, f); }

}  // namespace

struct WaveOutDevice final : AudioSource {
    WaveOutProc callback = nullptr;
    uintptr_t instance = 0;
    int output = -1;
    std::unique_ptr<AudioStream> stream;
    bool running = false;

    std::mutex writeMutex;  // writers and reset on the producer side of `queue`
    HeaderRing queue;       // written buffers, popped by Pull
    HeaderRing done;        // finished buffers, popped by the driver thread
    WAVEHDR* current = nullptr;  // Pull's buffer and the frames of it played so far
    uint32_t offset = 0;
    // Set by a write and cleared by a reset, so silence before the first write or after a reset is
    // not counted as an underrun.
    std::atomic<bool> fed{false};
    std::atomic<uint64_t> underruns{0};
    LateTimes underrunTimes;  // when they happened

    sem_t wake;
    std::atomic<bool> quit{false};
    std::thread driver;
    std::thread::id driverId;
    std::mutex idleMutex;
    std::condition_variable idleCv;
    // Buffers pushed to done; delivered counts callbacks that have finished, and WaitIdle waits
    // until it reaches this.
    std::atomic<uint64_t> handed{0};
    uint64_t delivered = 0;

    // Moves a finished buffer to the driver thread.
    void HandBack(WAVEHDR* h) {
        // The flags are final before the driver thread can see the header, so the callback may
        // write it again at once.
        SetFlags(h, (Flags(h) & ~WHDR_INQUEUE) | WHDR_DONE);
        // Counted before the push, so WaitIdle can never find delivered caught up while a buffer
        // is on its way.
        handed.fetch_add(1, std::memory_order_relaxed);
        done.Push(h);
        sem_post(&wake);
    }

    // Sound server side: copies queued buffers out back to back; never blocks.
    void Pull(int16_t* out, uint32_t frames) override {
        auto* dst = reinterpret_cast<uint8_t*>(out);
        while (frames > 0) {
            if (current == nullptr) {
                current = queue.Pop();
                offset = 0;
                if (current == nullptr) {
                    // When the queue runs out, the rest of the period is zeroed, at 4 bytes per
                    // frame.
                    std::memset(dst, 0, static_cast<size_t>(frames) * 4);
                    if (fed.load(std::memory_order_relaxed)) {
                        underruns.fetch_add(1, std::memory_order_relaxed);
                        underrunTimes.NoteNow();
                    }
                    return;
                }
            }
            // Whole frames only: a 4098-byte buffer plays 1024 frames.
            const uint32_t total = current->dwBufferLength / 4;
            // The offset is clamped, so it can never exceed total. With frames 300, total 1024 and
            // offset 900, n is 124, and the other 176 frames come from the next buffer.
            const uint32_t n = std::min(frames, total - std::min(offset, total));
            // A buffer is queued again before it is rendered into: its words
            // are read as the renderer writes them, relaxed.
            const auto* words = reinterpret_cast<const uint32_t*>(current->lpData) + offset;
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t w = RelaxedLoad(words[i]);
                std::memcpy(dst + static_cast<size_t>(i) * 4, &w, 4);
            }
            dst += static_cast<size_t>(n) * 4;
            frames -= n;
            offset += n;
            // A buffer of zero frames is handed back as soon as it is popped.
            if (offset >= total) {
                HandBack(current);
                current = nullptr;
            }
        }
    }

    void DriverLoop() {
        RaiseCurrentThreadPriority();
        // WOM_OPEN runs on this thread before its loop starts, so it precedes every WOM_DONE.
        callback(this, WOM_OPEN, instance, 0, 0);
        for (;;) {
            // A non-zero return means the wait was interrupted, so the wait is retried.
            while (sem_wait(&wake) != 0) {
            }
            // One wake may stand for several posts, so every finished header is drained.
            while (WAVEHDR* h = done.Pop()) {
                callback(this, WOM_DONE, instance, reinterpret_cast<uintptr_t>(h), 0);
                // Counted only after the callback returns, so WaitIdle returning means the
                // callback has run.
                std::lock_guard<std::mutex> lock(idleMutex);
                ++delivered;
                idleCv.notify_all();
            }
            // Checked after draining, so headers handed back before quit was set still get their
            // callbacks.
            if (quit.load(std::memory_order_acquire)) break;
        }
        callback(this, WOM_CLOSE, instance, 0, 0);
    }

    void WaitIdle() {
        // Only the driver thread advances delivered, so waiting on it from inside a callback would
        // never end.
        if (std::this_thread::get_id() == driverId) return;
        std::unique_lock<std::mutex> lock(idleMutex);
        idleCv.wait(lock, [this] { return delivered >= handed.load(std::memory_order_relaxed); });
    }
};

namespace {

std::mutex g_devicesMutex;
std::set<WaveOutDevice*>& Devices() {
    static std::set<WaveOutDevice*> devices;
    return devices;
}

// A closed or unknown handle is rejected by lookup, before it is ever dereferenced.
bool Valid(HWAVEOUT d) {
    std::lock_guard<std::mutex> lock(g_devicesMutex);
    return d != nullptr && Devices().count(d) != 0;
}

MMRESULT OpenErrorResult(AudioOpenError e) {
    switch (e) {
        case AudioOpenError::None: return MMSYSERR_NOERROR;
        case AudioOpenError::BadDevice: return MMSYSERR_BADDEVICEID;
        case AudioOpenError::Busy: return MMSYSERR_ALLOCATED;
        case AudioOpenError::NoMemory: return MMSYSERR_NOMEM;
        case AudioOpenError::BadFormat: return WAVERR_BADFORMAT;
        case AudioOpenError::NoDriver: return MMSYSERR_NODRIVER;
        case AudioOpenError::Other: break;
    }
    return MMSYSERR_ERROR;
}

}  // namespace

uint32_t waveOutGetNumDevs() { return static_cast<uint32_t>(AudioOutputs().size()); }

MMRESULT waveOutGetDevCaps(uint32_t deviceId, WAVEOUTCAPS* caps) {
    if (caps == nullptr) return MMSYSERR_INVALPARAM;
    // WAVE_MAPPER is passed on as -1; a negative result means no output.
    const int index = ResolveAudioOutput(deviceId == WAVE_MAPPER ? -1 : static_cast<int>(deviceId));
    if (index < 0) return MMSYSERR_BADDEVICEID;
    const AudioOutputInfo& info = AudioOutputs()[static_cast<size_t>(index)];
    if (info.capsResult != 0) return info.capsResult;
    std::memset(caps, 0, sizeof(*caps));
    // The struct was zeroed and at most 31 characters are copied, so the name is always
    // terminated.
    std::strncpy(caps->szPname, info.name.c_str(), sizeof(caps->szPname) - 1);
    caps->dwFormats = info.formats;
    caps->wChannels = info.channels;
    caps->dwSupport = info.support;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* device, uint32_t deviceId, const WAVEFORMATEX* format, WaveOutProc callback,
                     uintptr_t instance, uint32_t flags) {
    if (device == nullptr || format == nullptr) return MMSYSERR_INVALPARAM;
    *device = nullptr;
    // The handle is cleared first, so every failed open leaves null in it. A forced result wins
    // over all checks after the null-pointer ones.
    if (const uint32_t forced = ForcedAudioResult(AudioCall::WaveOutOpen)) return forced;
    if (callback == nullptr || (flags & CALLBACK_FUNCTION) == 0) return MMSYSERR_INVALPARAM;
    const int index = ResolveAudioOutput(deviceId == WAVE_MAPPER ? -1 : static_cast<int>(deviceId));
    // With the mapper, having no output is reported as no driver; a specific id is reported as a
    // bad id.
    if (index < 0) return deviceId == WAVE_MAPPER ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
    // Only 44.1 kHz 16-bit stereo PCM with 4-byte frames is accepted.
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels != 2 || format->nSamplesPerSec != 44100 ||
        format->wBitsPerSample != 16 || format->nBlockAlign != 4) {
        return WAVERR_BADFORMAT;
    }
    auto* d = new (std::nothrow) WaveOutDevice;
    if (d == nullptr) return MMSYSERR_NOMEM;
    d->callback = callback;
    d->instance = instance;
    d->output = index;
    AudioOpenError error = AudioOpenError::None;
    // The device itself is the stream's source, so the back-end's pulls land in
    // WaveOutDevice::Pull.
    d->stream = ActiveAudioBackend().Open(index, d, error);
    if (!d->stream) {
        delete d;
        // A back-end that gives no stream and reports no error still fails the open, as
        // MMSYSERR_ERROR.
        return error == AudioOpenError::None ? MMSYSERR_ERROR : OpenErrorResult(error);
    }
    sem_init(&d->wake, 0, 0);
    d->driver = std::thread([d] { d->DriverLoop(); });
    d->driverId = d->driver.get_id();
    // A failed start does not fail the open: the device opens with running false, and a reset
    // tries Start again.
    d->running = d->stream->Start();
    {
        std::lock_guard<std::mutex> lock(g_devicesMutex);
        // Registered last, so no other call accepts the handle before the device is fully built.
        Devices().insert(d);
    }
    *device = d;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header) {
    if (!Valid(device)) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
    if (Flags(header) & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    SetFlags(header, Flags(header) | WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header) {
    if (!Valid(device)) return MMSYSERR_INVALHANDLE;
    if (header == nullptr) return MMSYSERR_INVALPARAM;
    if (Flags(header) & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    SetFlags(header, Flags(header) & ~WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header) {
    if (!Valid(device)) return MMSYSERR_INVALHANDLE;
    if (const uint32_t forced = ForcedAudioResult(AudioCall::WaveOutWrite)) return forced;
    if (header == nullptr) return MMSYSERR_INVALPARAM;
    const uint32_t f = Flags(header);
    if ((f & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
    if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    // The lock makes writers a single producer on queue and keeps them out of a reset in progress.
    std::lock_guard<std::mutex> lock(device->writeMutex);
    // INQUEUE is set before the push, so Pull only ever sees queued headers marked; the old flags
    // come back if the ring is full.
    SetFlags(header, (f & ~WHDR_DONE) | WHDR_INQUEUE);
    if (!device->queue.Push(header)) {
        SetFlags(header, f);
        return MMSYSERR_NOMEM;
    }
    device->fed.store(true, std::memory_order_relaxed);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
    if (!Valid(device)) return MMSYSERR_INVALHANDLE;
    const bool onDriver = std::this_thread::get_id() == device->driverId;
    // A callback that is running while the reset starts may write its buffer
    // again; the reset then goes round once more.
    for (int pass = 0; pass < 16; ++pass) {
        {
            std::lock_guard<std::mutex> lock(device->writeMutex);
            // The stream is stopped before current and queue are touched, because Pull no longer
            // runs once it is stopped.
            if (device->running) device->stream->Stop();
            device->running = false;
            device->fed.store(false, std::memory_order_relaxed);
            // A buffer that has only partly played is handed back too.
            if (device->current != nullptr) device->HandBack(device->current);
            device->current = nullptr;
            while (WAVEHDR* h = device->queue.Pop()) device->HandBack(h);
        }
        // On the driver thread only one pass is made; the callbacks for these buffers run after
        // the reset returns.
        if (onDriver) break;
        device->WaitIdle();
        std::lock_guard<std::mutex> lock(device->writeMutex);
        // A callback that wrote again leaves the queue non-empty, and then the reset makes another
        // pass. After 16 passes any buffers still queued stay and play after the restart.
        if (device->queue.Empty()) break;
    }
    std::lock_guard<std::mutex> lock(device->writeMutex);
    // The stream restarts even if it was not running before the reset.
    device->running = device->stream->Start();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
    if (!Valid(device)) return MMSYSERR_INVALHANDLE;
    // Closing from the callback would make the driver thread join itself.
    if (std::this_thread::get_id() == device->driverId) return MMSYSERR_ERROR;
    {
        std::lock_guard<std::mutex> lock(device->writeMutex);
        if (device->running) device->stream->Stop();  // Pull no longer runs
        device->running = false;
        // Pending buffers make the close fail, and the stream is restarted so they still play.
        if (device->current != nullptr || !device->queue.Empty()) {
            device->running = device->stream->Start();
            return WAVERR_STILLPLAYING;
        }
        // The stream is destroyed while no Pull runs and before the handle leaves the set.
        device->stream.reset();
    }
    {
        std::lock_guard<std::mutex> lock(g_devicesMutex);
        Devices().erase(device);
    }
    // Setting quit and then posting makes the driver drain done, send WOM_CLOSE and exit. The join
    // waits for that, so WOM_CLOSE has run before close returns.
    device->quit.store(true, std::memory_order_release);
    sem_post(&device->wake);
    device->driver.join();
    // The semaphore is destroyed only after the join, because the driver thread waits on it until
    // then.
    sem_destroy(&device->wake);
    delete device;
    return MMSYSERR_NOERROR;
}

void waveOutWaitIdle(HWAVEOUT device) {
    if (Valid(device)) device->WaitIdle();
}

uint64_t waveOutUnderruns(HWAVEOUT device) {
    // An invalid handle reads as zero underruns.
    return Valid(device) ? device->underruns.load(std::memory_order_relaxed) : 0;
}

std::vector<uint64_t> waveOutUnderrunTimes(HWAVEOUT device) {
    return Valid(device) ? device->underrunTimes.Read() : std::vector<uint64_t>{};
}

int waveOutOutputIndex(HWAVEOUT device) { return Valid(device) ? device->output : -1; }
