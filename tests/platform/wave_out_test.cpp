// The waveOut-style device on a step-driven back-end: gapless playback in
// queue order, done notifications on the driver thread, writes from the
// callback, reset and the result codes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/test_audio_backend.h"
#include "platform/audio/wave_out.h"

namespace {

// 16-bit stereo PCM at 44100 Hz: 4 bytes per frame and 44100 * 4 = 176400 bytes per second. One
// uint32_t of the test data is therefore one frame, and the backend's Pull counts and returns
// frames.
WAVEFORMATEX Format() { return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0}; }

// Record fills these on the driver thread while the test thread reads them, so the lists and the
// thread id are read and written under m. rewrite is atomic because Record reads it outside the
// lock.
struct Callbacks {
    std::mutex m;
    std::vector<uint32_t> messages;
    std::vector<WAVEHDR*> done;
    std::atomic<bool> rewrite{false};
    std::thread::id thread;
};

// Records every message and the thread it came on, and keeps the header of each WOM_DONE. When
// rewrite is set, it queues the finished header again from inside the callback, after the lock is
// released, and first checks that WHDR_DONE is already set.
void Record(HWAVEOUT device, uint32_t message, uintptr_t instance, uintptr_t p1, uintptr_t) {
    auto* c = reinterpret_cast<Callbacks*>(instance);
    {
        std::lock_guard<std::mutex> lock(c->m);
        c->messages.push_back(message);
        c->thread = std::this_thread::get_id();
        if (message == WOM_DONE) c->done.push_back(reinterpret_cast<WAVEHDR*>(p1));
    }
    if (message == WOM_DONE && c->rewrite) {
        auto* h = reinterpret_cast<WAVEHDR*>(p1);
        EXPECT_TRUE(h->dwFlags & WHDR_DONE);
        EXPECT_EQ(waveOutWrite(device, h), MMSYSERR_NOERROR);
    }
}

class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioOutputInfo o;
        o.name = "Test out";
        // Two outputs with the same name give device ids 0 and 1, so id 2 in ResultCodes is past
        // the last one. The raw pointer is kept before ownership moves to InstallAudioBackend, so
        // tests can drive the backend.
        auto b = std::make_unique<TestAudioBackend>(std::vector<AudioOutputInfo>{o, o});
        backend = b.get();
        InstallAudioBackend(std::move(b));
        const WAVEFORMATEX f = Format();
        ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, Record, reinterpret_cast<uintptr_t>(&calls),
                              CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        for (int i = 0; i < 3; ++i) {
            data[i].assign(1000, 0);
            // Every frame holds a distinct value, 1000 * i + k. Buffer 0 holds 0..999, buffer 1
            // holds 1000..1999 and buffer 2 holds 2000..2999, so the output shows which buffer and
            // which frame played.
            for (uint32_t k = 0; k < 1000; ++k) data[i][k] = 1000 * i + k;
            // 4000 bytes are the 1000 four-byte frames.
            header[i] = WAVEHDR{reinterpret_cast<char*>(data[i].data()), 4000, 0, 0};
            ASSERT_EQ(waveOutPrepareHeader(device, &header[i]), MMSYSERR_NOERROR);
        }
    }

    void TearDown() override {
        // A null device means the open in SetUp failed, and there is nothing to reset or close.
        if (device == nullptr) return;
        // Cleared before the reset so that the reset's done callbacks do not queue headers again.
        // A queued header would make the unprepare and close that follow return
        // WAVERR_STILLPLAYING.
        calls.rewrite = false;
        EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
        for (WAVEHDR& h : header) EXPECT_EQ(waveOutUnprepareHeader(device, &h), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    }

    TestAudioBackend* backend = nullptr;
    HWAVEOUT device = nullptr;
    Callbacks calls;
    std::vector<uint32_t> data[3];
    WAVEHDR header[3];
};

TEST_F(WaveOutTest, PlaysQueuedBuffersBackToBackAndReturnsThemInOrder) {
    // 400 bytes are 100 frames, so only frames 1000..1099 of buffer 1 play.
    header[1].dwBufferLength = 400;  // only the first 100 frames of buffer 1
    for (WAVEHDR& h : header) ASSERT_EQ(waveOutWrite(device, &h), MMSYSERR_NOERROR);
    const auto from = std::chrono::steady_clock::now();
    // The queue holds 1000 + 100 + 1000 = 2100 frames. The last 100 of the 2200 pulled are
    // silence, and finding the queue empty counts as the one underrun checked below.
    const auto out = backend->Pull(2200);  // pulls that cross buffer ends
    const auto to = std::chrono::steady_clock::now();
    waveOutWaitIdle(device);
    std::vector<uint32_t> expected(data[0]);
    expected.insert(expected.end(), data[1].begin(), data[1].begin() + 100);
    expected.insert(expected.end(), data[2].begin(), data[2].end());
    expected.resize(2200, 0);  // then the queue is empty: silence
    EXPECT_EQ(out, expected);
    std::lock_guard<std::mutex> lock(calls.m);
    ASSERT_EQ(calls.done.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(calls.done[i], &header[i]);
    EXPECT_EQ(calls.messages.front(), WOM_OPEN);
    EXPECT_NE(calls.thread, std::this_thread::get_id()) << "callbacks come on the driver thread";
    for (WAVEHDR& h : header) EXPECT_EQ(h.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    EXPECT_EQ(waveOutUnderruns(device), 1u);
    const std::vector<uint64_t> dryAt = waveOutUnderrunTimes(device);
    ASSERT_EQ(dryAt.size(), 1u);  // when the pull found the queue empty
    // The underrun time is compared in nanoseconds with steady_clock readings taken around the
    // pull, so it is expected on steady_clock's epoch.
    EXPECT_GE(dryAt[0], static_cast<uint64_t>(std::chrono::nanoseconds(from.time_since_epoch()).count()));
    EXPECT_LE(dryAt[0], static_cast<uint64_t>(std::chrono::nanoseconds(to.time_since_epoch()).count()));
}

TEST_F(WaveOutTest, CallbackMayWriteTheFinishedBufferAgain) {
    calls.rewrite = true;
    ASSERT_EQ(waveOutWrite(device, &header[0]), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header[1]), MMSYSERR_NOERROR);
    std::vector<uint32_t> out;
    // Each pull of 1000 frames finishes one buffer, and the callback writes it again behind the
    // other one. Six pulls therefore play 0, 1, 0, 1, 0, 1 and the queue never runs dry. Waiting
    // for idle between pulls lets each rewrite land before the next pull.
    for (int i = 0; i < 6; ++i) {
        const auto part = backend->Pull(1000);
        waveOutWaitIdle(device);
        out.insert(out.end(), part.begin(), part.end());
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(std::vector<uint32_t>(out.begin() + 1000 * i, out.begin() + 1000 * (i + 1)), data[i % 2]) << i;
    EXPECT_EQ(waveOutUnderruns(device), 0u);
}

TEST_F(WaveOutTest, ResetReturnsThePendingBuffersInQueueOrder) {
    calls.rewrite = true;
    for (WAVEHDR& h : header) ASSERT_EQ(waveOutWrite(device, &h), MMSYSERR_NOERROR);
    backend->Pull(1500);  // buffer 0 done (and written again), buffer 1 half played
    waveOutWaitIdle(device);
    // After the pull the queue is 1, 2, 0, because the callback requeued buffer 0. Clearing
    // rewrite keeps the reset's own done callbacks from queuing them once more.
    calls.rewrite = false;
    EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    for (WAVEHDR& h : header) EXPECT_FALSE(h.dwFlags & WHDR_INQUEUE);
    std::lock_guard<std::mutex> lock(calls.m);
    EXPECT_EQ(calls.done.size(), 4u);  // 0, then 1, 2 and 0 again handed back in queue order
    EXPECT_EQ(calls.done[1], &header[1]);
    EXPECT_EQ(calls.done[3], &header[0]);
}

TEST_F(WaveOutTest, ResultCodes) {
    // Never prepared, so writing it fails. Its address also stands in below as a handle that no
    // open returned.
    WAVEHDR loose{reinterpret_cast<char*>(data[0].data()), 4000, 0, 0};
    EXPECT_EQ(waveOutWrite(device, &loose), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutWrite(device, &header[0]), MMSYSERR_NOERROR);
    // Header 0 is queued and nothing has been pulled, so writing it again, unpreparing it and
    // closing the device are all refused.
    EXPECT_EQ(waveOutWrite(device, &header[0]), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(device, &header[0]), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutWrite(reinterpret_cast<HWAVEOUT>(&loose), &header[1]), MMSYSERR_INVALHANDLE);

    HWAVEOUT other = nullptr;
    WAVEFORMATEX mono = Format();
    mono.nChannels = 1;
    // The test expects mono to be rejected when the device expects stereo.
    EXPECT_EQ(waveOutOpen(&other, 0, &mono, Record, 0, CALLBACK_FUNCTION), WAVERR_BADFORMAT);
    const WAVEFORMATEX f = Format();
    EXPECT_EQ(waveOutOpen(&other, 7, &f, Record, 0, CALLBACK_FUNCTION), MMSYSERR_BADDEVICEID);
    backend->FailNextOpen(AudioOpenError::Busy);
    // FailNextOpen makes the backend's next open report Busy, which waveOutOpen maps to
    // MMSYSERR_ALLOCATED.
    EXPECT_EQ(waveOutOpen(&other, 1, &f, Record, 0, CALLBACK_FUNCTION), MMSYSERR_ALLOCATED);

    WAVEOUTCAPS caps{};
    EXPECT_EQ(waveOutGetNumDevs(), 2u);
    ASSERT_EQ(waveOutGetDevCaps(1, &caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Test out");
    EXPECT_EQ(caps.wChannels, 2);
    // WAVE_FORMAT_4S16 is the 44.1 kHz 16-bit stereo flag, the format that Format() describes.
    EXPECT_EQ(caps.dwFormats & WAVE_FORMAT_4S16, WAVE_FORMAT_4S16);
    EXPECT_EQ(waveOutGetDevCaps(2, &caps), MMSYSERR_BADDEVICEID);
}

}  // namespace
