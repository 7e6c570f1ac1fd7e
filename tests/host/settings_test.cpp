// The settings store: the six sections and their 66 values, defaults at the
// first start, the write-back at exit and the read-back at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/audio_device.h"
#include "host/render_paths.h"
#include "host/midi_ports.h"
#include "host/synth_app.h"
#include "shared/app_settings.h"
#include "shared/editor.h"
#include "shared/settings.h"
#include "tests/run_id.h"

namespace {

// The six section names, matched exactly against the bracketed headers in the file; every expected
// entry and every lookup below keys on these texts.
const char* const kAudio = "Audio playback and MIDI settings";
const char* const kSeq = "Internal sequencer";
const char* const kMisc = "Miscellaneous";
const char* const kWin = "Windows";
const char* const kDirs = "Directory info";
const char* const kCtl = "MIDI Controllers";

// One expected entry. defaultText is compared with the raw text after '=' in the written file, so
// an empty default means the line ends right after '='.
struct Value {
    std::string section, name, defaultText;
};

// Every value in store order with its default as the file shows it.
std::vector<Value> AllValues() {
    // Thirty fixed entries in file order; the loop below adds the 36 controller slots, which makes
    // the 66 that the first test asserts.
    std::vector<Value> v = {
        {kAudio, "Wave Out", ""},
        {kAudio, "MIDI In", ""},
        {kAudio, "MIDI Out", ""},
        {kAudio, "Buffer size", "11025"},
        {kAudio, "Polyphony", "5"},
        {kAudio, "Bass & treble boost", "1"},
        {kAudio, "Treble limiter", "0"},
        {kSeq, "MIDI sound module mode", "0"},
        {kSeq, "Mark minor & major beats", "1"},
        {kSeq, "Follow song position", "1"},
        {kSeq, "Free audiodev when stopped", "0"},
        {kSeq, "Preview Note", "1"},
        {kSeq, "Set instruments", "1"},
        {kSeq, "Tracker style", "0"},
        {kMisc, "First Run", "4660"},
        {kMisc, "Store automatically", "1"},
        {kMisc, "Save changes", "1"},
        {kWin, "Always on top", "0"},
        {kWin, "MainWin X", "-1"},
        {kWin, "MainWin Y", "-1"},
        {kWin, "AutoDlg X", "64"},
        {kWin, "AutoDlg Y", "64"},
        {kWin, "OscDlg X", "256"},
        {kWin, "OscDlg Y", "64"},
        {kWin, "Scope", "0"},
        {kWin, "MIDI write", "0"},
        {kDirs, "Presets", ""},
        {kDirs, "Samples", ""},
        {kDirs, "Exports", ""},
        {kCtl, "Usage", "0"},
    };
    // Produces MCC00 to MCC35. %02d pads to two digits, so slot 5 becomes MCC05, and five
    // characters plus the terminator fit the 8-byte buffer.
    for (int i = 0; i < 36; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "MCC%02d", i);
        v.push_back({kCtl, name, "0"});
    }
    return v;
}

// The file as (section, name) -> value, in file order.
struct Ini {
    // Keys in the order their lines appear. Duplicates are kept here, so a key written twice
    // counts twice in the size checks, while values keeps only the last text.
    std::vector<std::pair<std::string, std::string>> order;
    std::map<std::pair<std::string, std::string>, std::string> values;
};

// Drops each backslash and keeps the character after it, so a\=b becomes a=b; a lone backslash at
// the very end is kept as it is.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// A file that cannot be opened yields an empty Ini, because the first getline fails at once.
Ini ReadIni(const std::string& path) {
    Ini ini;
    std::ifstream in(path);
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.front() == '[') {
            // The first and last characters are dropped as the brackets, and the rest is unescaped
            // like a name.
            section = Unescape(line.substr(1, line.size() - 2));
            continue;
        }
        // find returns the first '=' even when it is escaped; the loop below replaces it with the
        // first unescaped one.
        size_t eq = line.find('=');
        for (size_t i = 0; i < line.size(); ++i) {
            // A backslash skips the character after it, so an escaped '=' inside a name does not
            // split the line there.
            if (line[i] == '\\') ++i;
            else if (line[i] == '=') {
                eq = i;
                break;
            }
        }
        std::pair<std::string, std::string> key{section, Unescape(line.substr(0, eq))};
        ini.order.push_back(key);
        // The value is kept raw, not unescaped, so folder texts with backslashes and quotes are
        // compared exactly as written.
        ini.values[key] = line.substr(eq + 1);
    }
    return ini;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named per run and per test so that runs never share a file; it is cleared
        // first in case an earlier run left it behind.
        dir_ = std::filesystem::temp_directory_path() /
               (RunName("settings") + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "settings.ini").string();
        // No wave-out devices and no MIDI ports, unless a test lists its own; the first test's
        // 11025 relies on there being no device kind.
        g_deviceCount = 0;
        g_midiInNames.clear();
        g_midiOutNames.clear();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // One run of the program as far as the settings go: read at start,
    // write back at exit.
    void Start(CSynthApp& app) {
        // The path must be set before LoadSettings so that the load reads this test's file.
        app.SetProfilePath(path_);
        app.LoadSettings();
    }
    void Exit(CSynthApp& app) {
        // The flush follows the save so that ReadIni and the next Start see everything
        // SaveSettings wrote.
        app.SaveSettings();
        app.FlushProfile();
    }
    void Store(const std::string& section, const std::string& name, const std::string& value) {
        // A separate app object writes and flushes one entry, so the value is on disk before the
        // app under test starts, as if an earlier run had left it.
        CSynthApp writer;
        writer.SetProfilePath(path_);
        writer.WriteProfileString(section, name, value);
        writer.FlushProfile();
    }

    std::filesystem::path dir_;
    std::string path_;
};

}  // namespace

TEST_F(SettingsTest, FirstStartUsesEveryDefaultAndWritesAll66Values) {
    // Scramble the globals first: every one of them must come from the defaults.
    g_polyphony = 2;
    // Each scrambled global differs from its default, so a value that merely stayed in memory
    // would fail the checks below.
    g_windowLeft = 7;
    g_lastSampleFolder = "x";
    g_customControllerSet[35] = 9;
    g_firstRun = 0;
    CSynthApp app;
    Start(app);
    // 5, -1, an empty folder, 0 and 4660 are the defaults that AllValues lists for these entries.
    EXPECT_EQ(uint32_t(g_polyphony), 5u);
    EXPECT_EQ(int32_t(g_windowLeft), -1);
    EXPECT_EQ(g_lastSampleFolder, "");
    EXPECT_EQ(int32_t(g_customControllerSet[35]), 0);
    EXPECT_EQ(int32_t(g_firstRun), 4660);
    EXPECT_EQ(int32_t(g_responseTime), 11025);  // no device kind: the waveOut maximum
    Exit(app);

    Ini ini = ReadIni(path_);
    const std::vector<Value> all = AllValues();
    ASSERT_EQ(all.size(), 66u);
    // Checked with ASSERT so that the per-index loop never reads past the end of ini.order.
    ASSERT_EQ(ini.order.size(), 66u);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        EXPECT_EQ(ini.order[i], std::make_pair(all[i].section, all[i].name));  // sections and order
        // The extra parentheses keep the braced key's comma from splitting the macro's arguments.
        EXPECT_EQ((ini.values[{all[i].section, all[i].name}]), all[i].defaultText);
    }
}

TEST_F(SettingsTest, SecondStartReadsEveryValueBack) {
    struct Stored {
        std::string section, name, text;
        // Produces the global's current value as text, to be compared with the stored text after
        // loading.
        std::function<std::string()> global;
    };
    // The inner lambda captures the global by reference, so it reads the value at call time, after
    // LoadSettings; the int32_t cast makes MainWin X read back as -20.
    auto num = [](auto& g) { return [&g] { return std::to_string(int32_t(g)); }; };
    const std::vector<Stored> stored = {
        {kAudio, "Buffer size", "4096", num(g_responseTime)},
        {kAudio, "Polyphony", "3", num(g_polyphony)},
        {kAudio, "Bass & treble boost", "0", num(g_bassTrebleEq)},
        {kAudio, "Treble limiter", "1", num(g_trebleLimiter)},
        {kSeq, "MIDI sound module mode", "0", num(g_soundModuleMode)},
        {kSeq, "Mark minor & major beats", "0", num(g_markBeats)},
        {kSeq, "Follow song position", "0", num(g_followSong)},
        {kSeq, "Free audiodev when stopped", "1", num(g_freeAudioDevWhenStopped)},
        {kSeq, "Preview Note", "0", num(g_previewNote)},
        {kSeq, "Set instruments", "0", num(g_setInstruments)},
        {kSeq, "Tracker style", "1", num(g_trackerStyle)},
        {kMisc, "First Run", "0", num(g_firstRun)},
        {kMisc, "Store automatically", "0", num(g_storeAutomatically)},
        {kMisc, "Save changes", "0", num(g_saveChanges)},
        {kWin, "Always on top", "1", num(g_keepOnTop)},
        {kWin, "MainWin X", "-20", num(g_windowLeft)},
        {kWin, "MainWin Y", "33", num(g_windowTop)},
        {kWin, "AutoDlg X", "10", num(g_autoDlgPos.x)},
        {kWin, "AutoDlg Y", "11", num(g_autoDlgPos.y)},
        {kWin, "OscDlg X", "12", num(g_oscDlgPos.x)},
        {kWin, "OscDlg Y", "13", num(g_oscDlgPos.y)},
        {kWin, "Scope", "1", num(g_scopeOn)},
        {kWin, "MIDI write", "1", num(g_midiWritesSequencer)},
        // Folders are kept verbatim: no variable expansion, no escapes.
        {kDirs, "Presets", "/home/u/$HOME/presets", [] { return g_lastPresetFolder; }},
        {kDirs, "Samples", " /a b\\c \"q\" ", [] { return g_lastSampleFolder; }},
        {kDirs, "Exports", "%APPDATA%/x", [] { return g_lastExportFolder; }},
        {kCtl, "Usage", "1", num(g_useCustomControllers)},
        {kCtl, "MCC00", "74", num(g_customControllerSet[0])},
        {kCtl, "MCC35", "7", num(g_customControllerSet[35])},
    };
    // All values are stored with sound module mode 0; the next test shows that with mode 1 two of
    // these values load as 0 instead.
    for (const Stored& s : stored) Store(s.section, s.name, s.text);
    // Set beforehand so that the check below proves the load cleared it.
    g_previewOnly = 1;
    CSynthApp app;
    Start(app);
    for (const Stored& s : stored) EXPECT_EQ(s.global(), s.text) << s.name;
    EXPECT_EQ(g_previewOnly, 0);  // "Preview Note" 0 clears preview-only
    Exit(app);
    CSynthApp reader;
    reader.SetProfilePath(path_);
    // A fresh reader that never loads checks the file exactly as Exit left it; (missing) marks any
    // key that was not written.
    for (const Stored& s : stored) EXPECT_EQ(reader.GetProfileString(s.section, s.name, "(missing)"), s.text) << s.name;
}

TEST_F(SettingsTest, LoadedValuesAreMadeSafe) {
    Store(kAudio, "Polyphony", "9");
    Store(kSeq, "MIDI sound module mode", "1");
    Store(kSeq, "Free audiodev when stopped", "1");
    Store(kWin, "MIDI write", "1");
    CSynthApp app;
    Start(app);
    // A stored 9 is replaced by the default 5, while the previous test shows 3 is kept.
    EXPECT_EQ(uint32_t(g_polyphony), 5u);
    EXPECT_EQ(uint32_t(g_soundModuleMode), 1u);
    // Stored mode 1 becomes both the current mode and the pending choice.
    EXPECT_EQ(int32_t(g_soundModuleModePending), 1);
    EXPECT_EQ(uint32_t(g_freeAudioDevWhenStopped), 0u);
    // With sound module mode 1 stored, the stored 1s for free audiodev and MIDI write load as 0.
    EXPECT_EQ(int32_t(g_midiWritesSequencer), 0);
    // A new choice in Preferences changes only what is written.
    g_soundModuleModePending = 0;
    Exit(app);
    Ini ini = ReadIni(path_);
    // The pending choice is written, while the current mode stays 1, as checked below.
    EXPECT_EQ((ini.values[{kSeq, "MIDI sound module mode"}]), "0");
    EXPECT_EQ((ini.values[{kSeq, "Free audiodev when stopped"}]), "0");
    EXPECT_EQ((ini.values[{kWin, "MIDI write"}]), "0");
    EXPECT_EQ((ini.values[{kAudio, "Polyphony"}]), "5");
    EXPECT_EQ(uint32_t(g_soundModuleMode), 1u);

    // -1 is rejected just as 9 was.
    Store(kAudio, "Polyphony", "-1");
    CSynthApp again;
    Start(again);
    EXPECT_EQ(uint32_t(g_polyphony), 5u);
}

TEST_F(SettingsTest, DevicesAndPortsAreFoundByName) {
    // Entries 0 and 1 are waveOut-style and entries 2 and 3 DirectSound-style, each pair with a
    // bare name and a name ending in (DirectX).
    g_deviceCount = 4;
    g_deviceNames[0] = "Microsoft Wave Mapper";
    g_deviceNames[1] = "system";
    g_deviceNames[2] = "Primary Sound Driver";
    g_deviceNames[3] = "system (DirectX)";
    g_deviceIsDirectSound[0] = g_deviceIsDirectSound[1] = 0;
    g_deviceIsDirectSound[2] = g_deviceIsDirectSound[3] = 1;
    // port is listed at both 0 and 2, so the lookup by name has a duplicate to choose between.
    g_midiInNames = {"port", "keys", "port"};
    g_midiOutNames = {"out"};
    {
        // First start: the default DirectSound device at 100 ms; a stored
        // buffer size is not even read then.
        Store(kAudio, "Buffer size", "5000");
        CSynthApp app;
        Start(app);
        // With no stored name the choice is entry 2, the first DirectSound-style output.
        EXPECT_EQ(int32_t(g_waveOutDevice), 2);
        // 20, not the stored 5000.
        EXPECT_EQ(int32_t(g_responseTime), 20);
    }
    {
        // A stored DirectSound name without a buffer size: that kind's maximum.
        std::filesystem::remove(path_);
        Store(kAudio, "Wave Out", "system (DirectX)");
        Store(kAudio, "MIDI In", "port");
        Store(kAudio, "MIDI Out", "gone");
        CSynthApp app;
        Start(app);
        // Found by its exact name; with no buffer size stored the result is 23, the top of the
        // DirectSound-style range of 0 to 23.
        EXPECT_EQ(int32_t(g_waveOutDevice), 3);
        EXPECT_EQ(int32_t(g_responseTime), 23);
        EXPECT_EQ(int32_t(g_midiInDevice), 2);  // duplicates: the later one
        // gone matches no output port and falls back to port 0.
        EXPECT_EQ(int32_t(g_midiOutDevice), 0);
        // The setting follows the device's name, not its place in the list.
        g_deviceNames[3] = "renamed";
        Exit(app);
        Ini ini = ReadIni(path_);
        // Written from the current name at the chosen index, not from the text that was loaded.
        EXPECT_EQ((ini.values[{kAudio, "Wave Out"}]), "renamed");
        EXPECT_EQ((ini.values[{kAudio, "MIDI In"}]), "port");
        EXPECT_EQ((ini.values[{kAudio, "MIDI Out"}]), "out");
    }
    {
        // Empty port lists: the ports are written as empty text.
        g_midiInNames.clear();
        g_midiOutNames.clear();
        // The file from the previous block is still there, so the stored port and out now find
        // nothing.
        CSynthApp app;
        Start(app);
        Exit(app);
        Ini ini = ReadIni(path_);
        EXPECT_EQ((ini.values[{kAudio, "MIDI In"}]), "");
        EXPECT_EQ((ini.values[{kAudio, "MIDI Out"}]), "");
    }
}

// Settings written while both kinds of entry of an output were listed under
// its bare name hold that name for either kind; the stored buffer size, a
// latency index (0 to 23) for a DirectSound-style entry and at least 1,024
// frames for a waveOut-style one, finds the kind again; a value that is
// neither leaves the entry the name names. Names of the present list are
// found as they are.
TEST_F(SettingsTest, AnOutputsBareNameFindsTheKindItsBufferSizeBelongsTo) {
    // Entries 0 to 2 are waveOut-style and 3 to 5 DirectSound-style; entry 5 is the full name that
    // entry 2 cuts, followed by (DirectX).
    const std::vector<std::pair<std::string, int>> list = {
        {"Microsoft Wave Mapper", 0},
        {"system", 0},
        {"HDA Intel PCH: ALC892 Analog (h", 0},  // cut to 31 characters
        {"Primary Sound Driver", 1},
        {"system (DirectX)", 1},
        {"HDA Intel PCH: ALC892 Analog (hw:0,0) (DirectX)", 1},
    };
    struct Case {
        const char* name;
        const char* bufferSize;  // null: none stored
        int32_t entry;
        int32_t responseTime;
    };
    // Example: system with 22 names both entry 1 and entry 4; 22 lies within 0 to 23, so the
    // DirectSound-style entry 4 wins. With 1023 (above 23, below 1024) the result is entry 1; gone
    // or an empty name gives entry 3 and 20.
    const Case cases[] = {
        {"system", "22", 4, 22},
        {"system", "0", 4, 0},
        {"system", "23", 4, 23},
        {"system", "24", 1, 24},     // past the latency table: not an index
        {"system", "1023", 1, 1023},
        {"system", "1024", 1, 1024},
        {"system", "-1", 1, -1},
        {"system", nullptr, 1, 11025},
        {"system (DirectX)", "5", 4, 5},
        {"system (DirectX)", "4096", 4, 4096},
        {"HDA Intel PCH: ALC892 Analog (hw:0,0)", "15", 5, 15},
        {"HDA Intel PCH: ALC892 Analog (hw:0,0)", nullptr, 5, 23},
        {"HDA Intel PCH: ALC892 Analog (h", "2048", 2, 2048},
        {"HDA Intel PCH: ALC892 Analog (h", "15", 2, 15},  // no such DirectSound-style entry
        {"gone", "5", 3, 20},
        {"", "5", 3, 20},
    };
    g_deviceCount = int32_t(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        g_deviceNames[i] = list[i].first;
        g_deviceIsDirectSound[i] = list[i].second;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.bufferSize ? c.bufferSize : "(none)"));
        // Each case starts without a file, so no earlier case's buffer size is read.
        std::filesystem::remove(path_);
        Store(kAudio, "Wave Out", c.name);
        if (c.bufferSize) Store(kAudio, "Buffer size", c.bufferSize);
        CSynthApp app;
        Start(app);
        EXPECT_EQ(int32_t(g_waveOutDevice), c.entry);
        EXPECT_EQ(int32_t(g_responseTime), c.responseTime);
        // Written back under the entry's own name.
        Exit(app);
        // The cut name with 2048 is written back as entry 2's cut text, and the full name with 15
        // as entry 5's full name.
        EXPECT_EQ((ReadIni(path_).values[{kAudio, "Wave Out"}]), list[size_t(c.entry)].first);
    }
}

TEST_F(SettingsTest, StoreLivesUnderTheConfigFolder) {
    CSynthApp app;
    // The registry key becomes the folder under the configuration root.
    app.SetRegistryKey("Tarrowby Kinetic");
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // With XDG_CONFIG_HOME set, the path is that folder, then the key, then the profile file.
    EXPECT_EQ(app.GetProfilePath(), (dir_ / "Tarrowby Kinetic" / "MorvelCanopy I.ini").string());
    ::unsetenv("XDG_CONFIG_HOME");
    // HOME is saved so it can be put back afterwards; an unset HOME is put back as empty.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", dir_.c_str(), 1);
    // Without XDG_CONFIG_HOME the root falls back to .config under HOME.
    EXPECT_EQ(app.GetProfilePath(), (dir_ / ".config" / "Tarrowby Kinetic" / "MorvelCanopy I.ini").string());
    ::setenv("HOME", home.c_str(), 1);
}
