// The DirectSound-style looping buffer on a step-driven back-end: the play
// cursor, position notifications, Lock regions and the result codes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/direct_sound.h"
#include "platform/audio/test_audio_backend.h"

namespace {

// Reads the monotonic clock in nanoseconds to bracket the wrapping pull; the check on the late
// time only holds if the buffer stamps late halves on a clock comparable with steady_clock.
uint64_t SteadyNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Parallel lists: entry i of names and of nullGuid describe the same enumerated device, in
// callback order.
struct Listed {
    std::vector<std::string> names;
    std::vector<bool> nullGuid;
};

// Records each device the enumeration reports and ignores the third argument; returning 1 lets the
// enumeration go on, so every device is listed.
int Collect(GUID* guid, const char* description, const char*, void* context) {
    auto* l = static_cast<Listed*>(context);
    l->names.emplace_back(description);
    l->nullGuid.push_back(guid == nullptr);
    return 1;
}

class DirectSoundTest : public ::testing::Test {
protected:
    // The second constructor argument of the back-end is 1, and the first test expects a buffer to
    // land on output 1. The back-end pointer stays usable only while the back-end is installed.
    // The cooperative level is set before any buffer is created.
    void SetUp() override {
        AudioOutputInfo a, b;
        a.name = "Out A";
        b.name = "Out B";
        auto be = std::make_unique<TestAudioBackend>(std::vector<AudioOutputInfo>{a, b}, 1);
        backend = be.get();
        InstallAudioBackend(std::move(be));
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    // Releases the buffer before the device it came from; the events are closed last.
    void TearDown() override {
        if (buffer) buffer->Release();
        if (ds) ds->Release();
        for (EventHandle e : events) CloseEvent(e);
    }

    // A looping buffer of two halves of `half` frames.
    HRESULT Create(uint32_t half, uint32_t flags) {
        DSBUFFERDESC d{};
        d.dwSize = sizeof(d);
        d.dwFlags = flags;
        // Eight bytes per frame of half: two halves of 4-byte frames (2 channels of 16 bits). For
        // example, half 100 gives 800 bytes, or 200 frames.
        d.dwBufferBytes = half * 8;
        d.lpwfxFormat = &format;
        return ds->CreateSoundBuffer(&d, &buffer, nullptr);
    }

    // The play cursor is a byte offset into the buffer; the write cursor is read and then
    // discarded.
    uint32_t Cursor() {
        uint32_t play = 0, write = 0;
        buffer->GetCurrentPosition(&play, &write);
        return play;
    }

    TestAudioBackend* backend = nullptr;
    IDirectSound* ds = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    // 16-bit stereo PCM at 44100 Hz, so a block is 4 bytes and a second is 44100 × 4 = 176400
    // bytes. ResultCodes changes the rate and the bit depth.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    std::vector<EventHandle> events;
};

TEST_F(DirectSoundTest, EnumeratesTheDefaultFirstWithANullGuid) {
    Listed l;
    ASSERT_EQ(DirectSoundEnumerate(Collect, &l), DS_OK);
    // Each output under a name that its waveOut-style entry does not have.
    EXPECT_EQ(l.names, (std::vector<std::string>{"Primary Sound Driver", "Out A (DirectX)", "Out B (DirectX)"}));
    // Only the leading default entry comes with a null GUID.
    EXPECT_EQ(l.nullGuid, (std::vector<bool>{true, false, false}));
    ASSERT_EQ(Create(100, 0), DS_OK);
    EXPECT_EQ(SoundBufferOutputIndex(buffer), 1);  // the default output
}

TEST_F(DirectSoundTest, CursorAdvancesWithThePulledAudioAndSignalsItsPositions) {
    ASSERT_EQ(Create(100, DSBCAPS_CTRLPOSITIONNOTIFY), DS_OK);
    void* object = nullptr;
    // This succeeds only because of DSBCAPS_CTRLPOSITIONNOTIFY; ResultCodes gets E_NOINTERFACE
    // without it.
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &object), DS_OK);
    auto* notify = static_cast<IDirectSoundNotify*>(object);
    events = {CreateAutoResetEvent(), CreateAutoResetEvent()};
    // Offsets are in bytes: 400 is frame 100, the start of the second half.
    const DSBPOSITIONNOTIFY positions[2] = {{0, events[0]}, {400, events[1]}};
    ASSERT_EQ(notify->SetNotificationPositions(2, positions), DS_OK);

    // Frame i of the buffer holds i + 1.
    void *p1, *p2;
    uint32_t n1, n2;
    // The whole 800 bytes fit before the end, so a single region comes back and the second pointer
    // is null.
    ASSERT_EQ(buffer->Lock(0, 800, &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(n1, 800u);
    EXPECT_EQ(p2, nullptr);
    // Each 4-byte frame is written as one uint32 holding i + 1, so a pulled value names its frame
    // and zero is never written.
    for (uint32_t i = 0; i < 200; ++i) static_cast<uint32_t*>(p1)[i] = i + 1;
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);

    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Notification positions are refused while the buffer plays.
    EXPECT_EQ(notify->SetNotificationPositions(2, positions), DSERR_INVALIDCALL);
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0) << "the start position is reached at Play";
    // 99 frames carry values 1..99 and move the cursor to 396 bytes, just short of the 400
    // notification.
    auto out = backend->Pull(99);
    EXPECT_EQ(out.front(), 1u);
    EXPECT_EQ(out.back(), 99u);
    EXPECT_EQ(Cursor(), 99u * 4);
    EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_TIMEOUT);
    // The hundredth frame crosses byte 400 and signals the second event.
    out = backend->Pull(1);
    EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_OBJECT_0) << "half reached";
    const uint64_t wrapFrom = SteadyNs();
    // From frame 100 the pull yields values 101..200 (out[99] is 200), then 1..50. The cursor ends
    // at 50 × 4 = 200 bytes. Event 0 fires again because the wait at Play reset it. In total 99 +
    // 1 + 150 = 250 frames have played.
    out = backend->Pull(150);  // wraps: 100 frames to the end, then 50 from the start
    const uint64_t wrapTo = SteadyNs();
    EXPECT_EQ(out[99], 200u);
    EXPECT_EQ(out[100], 1u);
    EXPECT_EQ(Cursor(), 50u * 4);
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0) << "offset 0 passed";
    EXPECT_EQ(GetSoundBufferStats(buffer).framesPlayed, 250u);

    // The first half played again without a new write: one late half (the
    // very first half after Play does not count), late from the moment the
    // wrap reached its first frame.
    backend->Pull(50);
    // These 50 frames take the cursor from 50 to 100 frames without any Lock in between.
    EXPECT_EQ(GetSoundBufferStats(buffer).lateHalves, 1u);
    const std::vector<uint64_t> lateAt = GetSoundBufferLateTimes(buffer).lateHalves;
    ASSERT_EQ(lateAt.size(), 1u);
    EXPECT_GE(lateAt[0], wrapFrom);
    EXPECT_LE(lateAt[0], wrapTo);

    // After the 50 + 50 frames the cursor sits at 400 bytes. A stopped buffer yields no frames.
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_TRUE(backend->Pull(10).empty());
    EXPECT_EQ(Cursor(), 100u * 4);  // Stop keeps the cursor
    notify->Release();
}

TEST_F(DirectSoundTest, LockSplitsAtTheEndAndRefusesBadRegions) {
    ASSERT_EQ(Create(100, 0), DS_OK);
    void *p1, *p2;
    uint32_t n1, n2;
    // 700 + 200 runs 100 bytes past the 800-byte end: the first region is 700..800, and the second
    // is the first 100 bytes. Because p2 is the buffer start, p1 - p2 is 700.
    ASSERT_EQ(buffer->Lock(700, 200, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 100u);
    EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 700);
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    // An offset equal to the size, a length over the size and a zero length are all refused.
    EXPECT_EQ(buffer->Lock(800, 4, &p1, &n1, &p2, &n2, 0), E_INVALIDARG);
    EXPECT_EQ(buffer->Lock(0, 804, &p1, &n1, &p2, &n2, 0), E_INVALIDARG);
    EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, 0), E_INVALIDARG);
    uint32_t outside = 0;
    // A pointer that is not inside the buffer is refused by Unlock.
    EXPECT_EQ(buffer->Unlock(&outside, 4, nullptr, 0), E_INVALIDARG);
}

TEST_F(DirectSoundTest, ResultCodes) {
    void* object = nullptr;
    ASSERT_EQ(Create(100, 0), DS_OK);
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &object), E_NOINTERFACE);
    // Nulled so that TearDown does not release it a second time.
    buffer->Release();
    buffer = nullptr;

    // Only the sample rate differs from the format that succeeded; it is restored before the next
    // case.
    format.nSamplesPerSec = 48000;
    EXPECT_EQ(Create(100, 0), DSERR_BADFORMAT);
    format.nSamplesPerSec = 44100;
    // A busy output from the back-end surfaces as DSERR_ALLOCATED.
    backend->FailNextOpen(AudioOpenError::Busy);
    EXPECT_EQ(Create(100, 0), DSERR_ALLOCATED);

    // A primary buffer needs neither a size nor a format. SetFormat then accepts the 16-bit format
    // and refuses 8 bits.
    DSBUFFERDESC primary{};
    primary.dwSize = sizeof(primary);
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* p = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&primary, &p, nullptr), DS_OK);
    EXPECT_EQ(p->SetFormat(&format), DS_OK);
    format.wBitsPerSample = 8;
    EXPECT_EQ(p->SetFormat(&format), DSERR_BADFORMAT);
    p->Release();
    int outer = 0;
    // A non-null outer object is refused.
    EXPECT_EQ(ds->CreateSoundBuffer(&primary, &p, &outer), CLASS_E_NOAGGREGATION);

    IDirectSound* other = nullptr;
    GUID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(DirectSoundCreate(&unknown, &other, nullptr), DSERR_NODRIVER);
    // A back-end with no outputs and a default of -1 leaves the default device with no driver.
    InstallAudioBackend(std::make_unique<TestAudioBackend>(std::vector<AudioOutputInfo>{}, -1));
    EXPECT_EQ(DirectSoundCreate(nullptr, &other, nullptr), DSERR_NODRIVER);
}

}  // namespace
