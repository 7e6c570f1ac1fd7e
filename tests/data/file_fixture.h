// Helpers for the file format tests: songs saved to and loaded from memory, a
// snapshot of every global a song file holds, WAV files built byte by byte, and
// files in the test's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/byte_order.h"
#include "data/song_file.h"
#include "shared/automation.h"
#include "shared/channel_map.h"
#include "shared/file_io.h"
#include "shared/mixer.h"
#include "shared/samples.h"
#include "shared/song.h"
#include "shared/song_info.h"
#include "shared/sound_bank.h"
#include "shared/transport.h"
#include "tests/data/data_fixture.h"

namespace file_fixture {

using Bytes = std::vector<uint8_t>;

// Writes the current song globals with StoreSong into memory and returns those bytes.
// LoadSongBytes reads them back for round-trip tests.
inline Bytes SaveSongBytes() {
    CMemFile mem;
    CArchive ar(&mem, CArchive::store);
    StoreSong(ar);
    return mem.Data();
}

// Returns LoadSong's own result, so a test can see a malformed byte stream refused.
inline bool LoadSongBytes(const Bytes& bytes) {
    CMemFile mem(bytes.data(), bytes.size());
    CArchive ar(&mem, CArchive::load);
    return LoadSong(ar);
}

// Bytes appended in file order.
class ByteWriter {
public:
    // Every writer method returns the writer, so a file's fields chain in the order they appear.
    ByteWriter& U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // Little-endian: low byte first, so 0x1234 gives 34 12. U32 writes its low half first, so
    // 0x01020304 gives 04 03 02 01.
    ByteWriter& U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        return U8(static_cast<uint8_t>(v >> 8));
    }
    ByteWriter& U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        return U16(static_cast<uint16_t>(v >> 16));
    }
    ByteWriter& Words(std::initializer_list<uint32_t> words) {
        for (uint32_t w : words) U32(w);
        return *this;
    }
    ByteWriter& Repeat(size_t n, uint32_t word) {
        for (size_t i = 0; i < n; ++i) U32(word);
        return *this;
    }
    ByteWriter& Text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Ends the text with a carriage return and line feed.
    ByteWriter& Line(const std::string& s) { return Text(s).Text("\r\n"); }
    ByteWriter& Raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Bytes bytes;
};

// A canonical WAV file: RIFF header, 16-byte fmt chunk, the data chunk, and an
// optional "smpl" chunk with one loop.
struct WaveParams {
    // `format` and `bits` only fill header fields. The samples are always written as 16-bit
    // values.
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    std::vector<int16_t> values;  // interleaved for stereo
    std::optional<std::pair<uint32_t, uint32_t>> loop;  // start, end
    // Replacing "WAVE" gives a RIFF file of some other form, for tests of refused files.
    const char* wave = "WAVE";
};

inline Bytes WaveBytes(const WaveParams& w) {
    ByteWriter b;
    // Two bytes per value, whatever `bits` and `channels` say. Three mono values make 6 data
    // bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(2 * w.values.size());
    b.Text("RIFF").U32(0).Text(w.wave).Text("fmt ").U32(16);
    // Byte rate is rate × 2 × channels, so 44100 Hz stereo gives 176400. Block align is 2 ×
    // channels.
    b.U16(w.format).U16(w.channels).U32(w.rate).U32(w.rate * 2 * w.channels);
    b.U16(static_cast<uint16_t>(2 * w.channels)).U16(w.bits);
    b.Text("data").U32(dataBytes);
    for (int16_t v : w.values) b.U16(static_cast<uint16_t>(v));
    if (w.loop) {
        // 60 bytes: nine header words (seven zeros, a loop count of 1 and a zero) plus one
        // six-word loop (zero id, zero type, start, end and two zeros).
        b.Text("smpl").U32(60).Repeat(7, 0).U32(1).U32(0).U32(0).U32(0);
        b.U32(w.loop->first).U32(w.loop->second).U32(0).U32(0);
    }
    // The RIFF size is set last, once the length is known: the whole file minus the 8 bytes of
    // "RIFF" and the size field. For three mono values and no loop that is 50 − 8 = 42.
    PutU32(b.bytes.data() + 4, static_cast<uint32_t>(b.bytes.size() - 8));
    return b.bytes;
}

// Files made in the temporary folder, removed when the test process ends.
struct TempFiles {
    // Errors are ignored, so a path that was registered but never written, or was already removed,
    // does not throw during exit.
    ~TempFiles() {
        std::error_code ignored;
        for (const std::string& path : paths) std::filesystem::remove(path, ignored);
    }
    std::vector<std::string> paths;
};
// Inline, so every test file that includes this header shares one list, and it is destroyed once,
// at process exit.
inline TempFiles g_tempFiles;

// A path in the temporary folder that no other test (or test process) uses.
inline std::string TempPath(const std::string& name) {
    // The process id, and the suite and test name when a test is running, keep names apart. In
    // process 4242, test FileTest.Loads asking for "a.wav" gets "4242-FileTest.Loads-a.wav" in
    // TempDir. Outside a test only the process id is added. The path is registered for removal
    // even if nothing is written there.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = std::to_string(::getpid()) + "-";
    if (test != nullptr) prefix += std::string(test->test_suite_name()) + "." + test->name() + "-";
    std::string path = ::testing::TempDir() + prefix + name;
    g_tempFiles.paths.push_back(path);
    return path;
}

inline std::string WriteTempFile(const std::string& name, const Bytes& bytes) {
    const std::string path = TempPath(name);
    // The stream is a temporary, so it is closed at the end of the statement and the file is
    // complete before the path is returned. Write failures are not reported.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The names in a file's folder that hold its name but are not its own: the
// temporaries named after it.
inline std::set<std::string> NamedAfter(const std::string& path) {
    std::set<std::string> names;
    const std::filesystem::path file(path);
    const std::string own = file.filename().string();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != own && name.find(own) != std::string::npos) names.insert(name);
    }
    return names;
}

inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The whole file. A missing file gives no bytes.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every global a song file holds, by name.
struct Field {
    // `add` fills `values` and `text`; `addBytes` fills only `bytes`.
    std::string name;
    std::vector<int64_t> values;
    std::string text;
    std::vector<uint8_t> bytes;  // the byte tables (patterns, lanes), as bytes
};
using Snapshot = std::vector<Field>;

// ExpectSameSong pairs fields by position, so both snapshots compared must come from this function
// in its fixed order.
inline Snapshot TakeSnapshot() {
    Snapshot s;
    const auto add = [&s](std::string name, std::vector<int64_t> v, std::string text = {}) {
        s.push_back({std::move(name), std::move(v), std::move(text), {}});
    };
    const auto addBytes = [&s](std::string name, const uint8_t* from, size_t count) {
        s.push_back({std::move(name), {}, {}, std::vector<uint8_t>(from, from + count)});
    };
    add("header words", {g_songHeaderWords[0], g_songHeaderWords[1]});
    add("timing", {g_tempoDisplay, g_patternLength, g_doubleStepsPerBeat, g_songMode, g_patternCue});
    const EffectSettings& e = g_effectSettings;
    std::vector<int64_t> fx = {e.fxType[0], e.fxType[1], e.fxType[2], e.fxSerial, e.fxSerialAmount};
    for (const auto& unit : e.fxParam)
        for (const auto& v : unit) fx.push_back(v);
    add("effects", fx);
    std::vector<int64_t> mixer;
    for (int b = 0; b < kBuses; ++b) {
        mixer.insert(mixer.end(), {g_mixerSettings.volume[b], g_mixerSettings.pan[b], g_mixerSettings.send1[b],
                                   g_mixerSettings.send2[b], g_volumeOverrides.bus[b]});
    }
    mixer.push_back(g_mixerSettings.master);
    add("mixer", mixer);
    std::vector<int64_t> knobs = {g_automationOn};
    for (int k = 0; k < kAutomationKnobs; ++k) knobs.insert(knobs.end(), {g_knobEnabled[k], g_knobSound[k], g_knobParam[k]});
    add("automation knobs", knobs);
    std::vector<int64_t> channels;
    for (int c = 0; c < kMidiChannels; ++c) channels.insert(channels.end(), {g_channelSound[c], g_channelPolyphony[c]});
    add("channel map", channels);
    add("order", std::vector<int64_t>(std::begin(g_songOrder), std::end(g_songOrder)));
    add("jumps", std::vector<int64_t>(std::begin(g_songOrderJump), std::end(g_songOrderJump)));
    add("pattern count", {g_patternCount});
    for (uint32_t p = 0; p < g_patternCount; ++p) {
        const uint8_t* pattern = g_patterns[p];
        // Each pattern holds 128 bytes per step, so a pattern length of 16 gives 2048 bytes. The
        // number of patterns is whatever g_patternCount is at snapshot time.
        addBytes("pattern " + std::to_string(p), pattern, size_t{128} * g_patternLength);
    }
    for (int i = 0; i < kSounds; ++i) add("sound name " + std::to_string(i), {}, g_soundNames[i]);
    for (int p = 0; p < kSoundParams; ++p)
        add("bank " + std::to_string(p), std::vector<int64_t>(g_soundBank[p], g_soundBank[p] + kSounds));
    add("split samples", std::vector<int64_t>(std::begin(g_splitSample), std::end(g_splitSample)));
    add("split transposes", std::vector<int64_t>(std::begin(g_splitTranspose), std::end(g_splitTranspose)));
    add("sample count", {g_sampleCount});
    for (uint32_t i = 0; i < g_sampleCount; ++i) {
        const int16_t* d = g_sampleData[i];
        std::vector<int64_t> v = {g_sampleLength[i], g_sampleLoopPoint[i], g_sampleRootKey[i]};
        // Copies g_sampleLength[i] + 1 values, one past the length, so that value must survive a
        // save and load as well.
        v.insert(v.end(), d, d + g_sampleLength[i] + 1);
        add("sample " + std::to_string(i), v, g_sampleName[i]);
    }
    for (int k = 0; k < kAutomationKnobs; ++k)
        addBytes("lane " + std::to_string(k), g_tweakLaneData[k], kLaneBytes);
    // Title, author and comment are joined with "|" into one text field.
    add("song information", {g_showInfoOnOpen}, g_songTitle + "|" + g_songAuthor + "|" + g_songComment);
    return s;
}

inline void ExpectSameSong(const Snapshot& want, const Snapshot& got) {
    // ASSERT_EQ returns on a count mismatch, so the loop only indexes fields that both snapshots
    // have.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(want[i].name, got[i].name);
        EXPECT_EQ(want[i].values, got[i].values) << want[i].name;
        EXPECT_EQ(want[i].text, got[i].text) << want[i].name;
        if (want[i].bytes != got[i].bytes) {
            // Byte tables are reported by the first differing offset, not dumped. If `got` is
            // shorter and matches up to its end, the offset is its size. A 2048-byte pattern
            // differing at byte 5 reports "pattern 0: 2048 bytes against 2048, the first
            // difference at byte 5".
            const auto [w, g] = std::mismatch(want[i].bytes.begin(), want[i].bytes.end(), got[i].bytes.begin(), got[i].bytes.end());
            ADD_FAILURE() << want[i].name << ": " << want[i].bytes.size() << " bytes against " << got[i].bytes.size()
                          << ", the first difference at byte " << (w - want[i].bytes.begin());
        }
    }
}

}  // namespace file_fixture
