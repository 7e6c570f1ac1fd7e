// The help pages name what the program has: the note keys as the keyboard map
// plays them, the check boxes and menu rows by their captions, the default
// song by its file name. Each fact is taken from the program's own tables and
// looked up in the page's text (tags kept, entities decoded, line breaks and
// runs of spaces read as one space).
//
// And they say what the program does where a user could guess otherwise:
// which channel of a stereo file the sample organizer keeps, where the demo
// song is read from, and on which MIDI channel knob tweaks go out. Each of
// these is found out from the program (a file loaded, the name it reads, the
// messages it sends) and the page must say what was found. (Which
// Preferences boxes Escape leaves as they were is found out on the open
// dialog, with the windowed tests.)
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/synth_doc.h"
#include "data/wave_file.h"
#include "platform/window/resources.h"
#include "res/resource_ids.h"
#include "tests/data/file_fixture.h"
#include "tests/help/help_page.h"
#include "tests/host/midi_fixture.h"
#include "ui/knob_midi_out.h"
#include "ui/piano_keys.h"

namespace {

using help_page::Caption;
using help_page::PlainText;
using help_page::ReadPage;

// The key caps of a row of the English maps, space-separated; empty entries
// (no key) are skipped.
std::string KeyRow(int layout, int entries) {
    std::string out;
    for (int i = 0; i < entries; ++i) {
        const uint8_t vk = g_noteKeyLayouts[layout][i];
        if (vk == 0) continue;
        char cap = char(vk);
        switch (vk) {
        case VK_OEM_1: cap = ';'; break;
        case VK_OEM_7: cap = '\''; break;
        case VK_OEM_COMMA: cap = ','; break;
        case VK_OEM_PERIOD: cap = '.'; break;
        case VK_OEM_2: cap = '/'; break;
        case VK_OEM_4: cap = '['; break;
        case VK_OEM_6: cap = ']'; break;
        default: break;
        }
        if (!out.empty()) out += ' ';
        out += cap;
    }
    return out;
}

std::string ControlCaption(UINT dialog, int control) {
    const DialogResource* d = FindDialogResource(dialog);
    if (d)
        for (const ControlResource& c : d->controls)
            if (c.id == control) return Caption(c.text);
    ADD_FAILURE() << "dialog " << dialog << " has no control " << control;
    return "?";
}

std::string MenuCaption(UINT command) {
    for (const MenuPopupResource& popup : FindMenuResource(IDR_MAINFRAME)->popups)
        for (const MenuItemResource& item : popup.items)
            if (item.id == command) return Caption(item.text);
    ADD_FAILURE() << "no menu row for command " << command;
    return "?";
}

struct PageFact {
    const char* page;
    std::string words;
};

std::vector<PageFact> Facts() {
    std::vector<PageFact> facts = {
        {"first_run.htm", KeyRow(0, 18)},  // one-row map, English
        {"first_run.htm", KeyRow(3, 17)},  // tracker lower row, English
        {"first_run.htm", KeyRow(6, 18)},  // tracker upper row, English, up to F
        // The upper row's last key skips F sharp, which has no key.
        {"first_run.htm", KeyRow(6, 20).substr(KeyRow(6, 18).size() + 1) + " plays the G"},
        {"first_run.htm", "= writes a note cut"},
        {"first_run.htm", ControlCaption(IDD_PREFERENCES, IDC_PREF_TRACKER_KEYS)},
        {"first_run.htm", kDefaultSongFile},
        {"midi_controllers.htm", MenuCaption(ID_OPTIONS_TRANSMIT_TWEAKS)},
        {"preferences.htm", MenuCaption(ID_OPTIONS_TRANSMIT_TWEAKS)},
        {"sample_organizer.htm", ControlCaption(IDD_SAMPLE_ORGANIZER, IDC_ORG_REPLACE)},
        {"sample_organizer.htm", ControlCaption(IDD_SAMPLE_ORGANIZER, IDC_ORG_REMOVE)},
    };
    // Every check box of the Preferences dialog, by its whole caption.
    for (const ControlResource& c : FindDialogResource(IDD_PREFERENCES)->controls)
        if (c.kind == ControlKind::CheckBox) facts.push_back({"preferences.htm", Caption(c.text)});
    return facts;
}

// True when the page says `words`; a missing page fails the test.
bool PageSays(const char* page, const std::string& words) {
    const std::string text = PlainText(ReadPage(page));
    EXPECT_FALSE(text.empty()) << page << " is missing";
    return text.find(words) != std::string::npos;
}

TEST(HelpPagesTest, PagesNameWhatTheProgramHas) {
    for (const PageFact& fact : Facts()) {
        const std::string text = PlainText(ReadPage(fact.page));
        ASSERT_FALSE(text.empty()) << fact.page << " is missing";
        EXPECT_NE(text.find(fact.words), std::string::npos) << fact.page << " does not say \"" << fact.words << '"';
    }
    // The tracker upper row has no key for its second F sharp: the page must
    // not list the row as one run of semitones across that gap.
    EXPECT_FALSE(PageSays("first_run.htm", KeyRow(6, 20)))
        << "first_run.htm lists \"" << KeyRow(6, 20) << "\" as one run of semitones";
}

using HelpStereoFileTest = DataTest;

// A stereo file added in the sample organizer, answered each way: the sample
// holds one value of each frame, the first (the file's left channel) or the
// second (its right one), and its name ends in the channel's mark. The page
// names both answers and both marks.
TEST_F(HelpStereoFileTest, TheOrganizerPageSaysWhichChannelAStereoFileGives) {
    using namespace file_fixture;
    const std::vector<int16_t> left = {100, 101, 102, 0}, right = {-200, -201, -202, 0};  // the last frame reads as 0
    WaveParams w;
    w.channels = 2;
    for (size_t i = 0; i < left.size(); ++i) w.values.insert(w.values.end(), {left[i], right[i]});
    const std::string path = WriteTempFile("Drums.wav", WaveBytes(w));

    struct Answer {
        int button;
        std::string channel, mark;
    } answered[] = {{IDOK, "", ""}, {IDCANCEL, "", ""}};
    for (Answer& a : answered) {
        ResetSong();
        g_sampleLoadSlot = 0;
        answers = {a.button};
        ASSERT_TRUE(LoadWaveSample(path, "Drums.wav", false)) << "answer " << a.button;
        ASSERT_EQ(g_sampleCount, 1u);
        const int16_t* data = g_sampleData[0].load();
        const std::vector<int16_t> loaded(data, data + g_sampleLength[0]);
        if (loaded == left) a.channel = "Left";
        if (loaded == right) a.channel = "Right";
        EXPECT_NE(a.channel, "") << "answer " << a.button << " loaded neither channel alone";
        const std::string name = g_sampleName[0];
        if (name.rfind("Drums", 0) == 0 && name.size() > 9 && name.compare(name.size() - 4, 4, ".wav") == 0)
            a.mark = name.substr(5, name.size() - 9);
        EXPECT_NE(a.mark, "") << "answer " << a.button << " named the sample " << name;
    }
    const std::string says = "whether to import its \"" + answered[0].channel + "\" or its \"" + answered[1].channel +
                             "\" channel and loads that one channel as a sample, named after the file with \"" +
                             answered[0].mark + "\" or \"" + answered[1].mark + "\"";
    EXPECT_TRUE(PageSays("sample_organizer.htm", says)) << "sample_organizer.htm does not say: " << says;
}

using HelpDemoSongTest = DataTest;

// The first new song of a start reads the demo song by a name without a
// folder, so from the folder the program was started in; a song named on the
// command line is opened in place of that first new song.
TEST_F(HelpDemoSongTest, TheFirstRunPageSaysWhereTheDemoSongIsReadFrom) {
    CCommandLineInfo bare, named;
    named.ParseParam("my.mcs", false, true);
    EXPECT_EQ(bare.m_nShellCommand, CCommandLineInfo::FileNew);
    EXPECT_EQ(named.m_nShellCommand, CCommandLineInfo::FileOpen) << "a song named on the command line";

    SongFileIo& io = GetSongFileIo();
    const SongFileIo was = io;
    std::vector<std::string> read;
    io.read = [&read](const std::string& path) {
        read.push_back(path);
        return DocIoResult::Ok;
    };
    g_firstNewDone = 0;
    g_soundModuleMode = 0;
    {
        CSynthDoc doc;
        doc.m_bAutoDelete = false;
        EXPECT_TRUE(doc.OnNewDocument());
        doc.OnCloseDocument();
    }
    io = was;
    ASSERT_EQ(read.size(), 1u) << "the first new song read no demo song";
    const std::filesystem::path demo = read[0];
    EXPECT_TRUE(demo.parent_path().empty()) << "the demo song is read from " << demo << ", not the current folder";
    const std::string says = "The demo song \"" + demo.filename().string() +
                             "\" opens at start when it lies in the current folder (the folder the program is "
                             "started from) and no song is named on the command line.";
    EXPECT_TRUE(PageSays("first_run.htm", says)) << "first_run.htm does not say: " << says;
}

class HelpKnobTweakTest : public MidiTest {
protected:
    void SetUp() override {
        MidiTest::SetUp();
        g_midiControllerMap[0] = 20;
        g_transmitTweaks = 1;
    }
    void TearDown() override {
        g_transmitTweaks = 0;
        g_lastTweakData = 0;
        MidiTest::TearDown();
    }
};

// Knob 0 turned with "Transmit knob tweakings" on, under the channel maps
// each clause of the pages speaks of: the channel the control change went out
// on. A channel's last program is set by a real program change message; every
// channel not named plays another sound.
TEST_F(HelpKnobTweakTest, TheMidiPagesSayWhichChannelKnobTweaksGoOutOn) {
    constexpr int kOther = 3, kProgramChange = 0;  // a sound that is not current; "Use Program Change"
    const int sound = int(g_curSound.load());
    ASSERT_NE(sound, kOther);
    struct Case {
        std::string says;
        std::vector<std::pair<int, int>> mapped;    // channel, sound
        std::vector<std::pair<int, int>> programs;  // channel, program sent
        std::optional<int> channel;                 // none: nothing sent
    } cases[] = {
        {"on the first MIDI channel that plays the current sound", {{9, sound}, {4, sound}}, {}, 4},
        {"one that the MIDI mapper gives this sound", {{11, sound}}, {}, 11},
        {"or one set to \"Use Program Change\" whose last program change chose it",
         {{2, kProgramChange}, {6, sound}}, {{2, sound}}, 2},
        {"or one set to \"Use Program Change\" whose last program change chose it",
         {{2, kProgramChange}, {6, sound}}, {{2, sound}, {2, kOther}}, 6},
        {"When no channel plays the current sound, nothing is sent.",
         {{2, kProgramChange}}, {{2, kOther}, {5, sound}}, std::nullopt},  // channel 5 is mapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        for (int ch = 0; ch < kMidiChannels; ++ch) {
            g_channelSound[ch] = kOther;
            g_midiProgram[ch] = 0;
        }
        for (auto [ch, s] : c.mapped) g_channelSound[ch] = s;
        for (auto [ch, program] : c.programs) Send(uint32_t(0xC0 | ch | program << 8));
        backend->ClearSent();
        TransmitKnobTweak(g_paramValuePtrs[0].Address(), 64, false, TweakRule::Always, true);
        MidiOutFlush();
        std::vector<std::string> sent, expected;
        for (uint32_t m : backend->Sent())
            sent.push_back(m == Control(int(m & 0x0F), 20, 64) ? "channel " + std::to_string((m & 0x0F) + 1)
                                                                : "message " + std::to_string(m));
        if (c.channel) expected.push_back("channel " + std::to_string(*c.channel + 1));
        EXPECT_EQ(sent, expected) << "the knob's control change went out on these channels (1 to 16)";
        for (const char* page : {"midi_controllers.htm", "preferences.htm"})
            EXPECT_TRUE(PageSays(page, c.says)) << page << " does not say: " << c.says;
    }
}

}  // namespace
