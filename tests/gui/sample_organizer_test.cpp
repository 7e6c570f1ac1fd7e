// The sample organizer run through scripts: its rows and totals, the loop
// slider, Add (several files, the full store, quick-load), Replace, Remove
// with its in-use question, and Help.
#include <optional>
#include <utility>

#include "tests/gui/sample_fixture.h"

namespace {

using Cells = std::vector<std::string>;

// Sizes are frames over 512, rounded down, and the loop column shows the stored loop point.
// Nothing is selected on entry, so the buttons that act on one sample stay disabled.
TEST_F(SampleDialogTest, RowsShowSizeRootKeyAndLoopAndTheTotalRoundsDown) {
    AddSample("big.wav", 44100, 1000, 48);
    AddSample("small.wav", 300, 300, 36);
    AddSample("low.wav", 1024, 0, 24);
    RunOrganizer([](CSampleOrganizerDlg& o) {
        EXPECT_EQ(o.m_sampleList.GetItemCount(), 3);
        // 44,100 / 512 is 86.1, shown as 86k. Root keys 48, 36 and 24 read C-4, C-3 and C-2, one
        // octave per 12.
        EXPECT_EQ(Row(o, 0), (Cells{"big.wav", "86k", "C-4", "1000"}));
        EXPECT_EQ(Row(o, 1), (Cells{"small.wav", "0k", "C-3", "300"}));
        EXPECT_EQ(Row(o, 2), (Cells{"low.wav", "2k", "C-2", "0"}));
        EXPECT_EQ(o.GetDlgItemText(IDC_ORG_TOTAL), "88k");  // 45,424 frames / 512
        // SetUp sets -1, and opening the organizer must not pick a row.
        EXPECT_EQ(g_currentSample, -1);
        for (int id : {IDC_ORG_REPLACE, IDC_ORG_REMOVE, IDC_ORG_EXPORT, IDC_ORG_COPY, IDC_ORG_LOOP_SLIDER})
            EXPECT_FALSE(Enabled(o, id)) << id;
        EXPECT_TRUE(Enabled(o, IDC_ORG_ADD));
        o.PressEscape();
    });
    // Escape after only looking leaves the song unmodified.
    EXPECT_EQ(g_docModified, 0);
}

TEST_F(SampleDialogTest, LoopSliderSetsTheLoopPointOfTheSelectedSample) {
    AddSample("a.wav", 1000, 250);
    AddSample("empty.wav", 0, 0);
    RunOrganizer([](CSampleOrganizerDlg& o) {
        o.m_sampleList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(g_currentSample, 0);
        EXPECT_TRUE(Enabled(o, IDC_ORG_LOOP_SLIDER));
        // The slider spans 500,000 steps for the whole length: a loop of 250 in 1,000 frames gives
        // 250 / 1,000 x 500,000 = 125,000.
        EXPECT_EQ(o.m_loopSlider.GetPos(), 125000);
        // 250,000 is scaled back the same way: 250,000 / 500,000 x 1,000 = 500 frames. The row's
        // loop cell and the modified flag follow at once.
        o.MoveSlider(IDC_ORG_LOOP_SLIDER, 250000);
        EXPECT_EQ(g_sampleLoopPoint[0].load(), 500u);
        EXPECT_EQ(o.m_sampleList.GetItemText(0, 3), "500");
        EXPECT_EQ(g_docModified, 1);
        o.MoveSlider(IDC_ORG_LOOP_SLIDER, 500000);
        EXPECT_EQ(g_sampleLoopPoint[0].load(), 1000u);  // no loop: the export writes no "smpl"
        // 2,000 of those bytes are the 1,000 frames of 16 bits each.
        EXPECT_EQ(BuildSampleWave(0).size(), 103u + 2000 + 5);
        // An empty sample puts the slider at the end.
        o.m_sampleList.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(g_currentSample, 1);
        EXPECT_EQ(o.m_loopSlider.GetPos(), 500000);
        // Clearing row 1's selection leaves no row selected. That puts the current sample back to
        // -1 and disables Remove.
        o.m_sampleList.SetItemState(1, 0, LVIS_SELECTED);
        EXPECT_EQ(g_currentSample, -1);
        EXPECT_FALSE(Enabled(o, IDC_ORG_REMOVE));
        o.PressEscape();
    });
}

// The picked paths come back as one newline-separated string, in the order snare, kick, hat.
// kick.wav matches the existing row 0 and, after the Yes, is reloaded there; the other two are
// appended.
TEST_F(SampleDialogTest, AddLoadsTheChosenFilesInOrderAndRemembersTheFolder) {
    AddSample("kick.wav", 10, 10);
    const std::string sub = (dir_ / "sub").string();
    std::filesystem::create_directories(sub);
    const std::string a = WriteWave("sub/snare.wav", 100);
    const std::string b = WriteWave("sub/kick.wav", 50, 44100);
    const std::string c = WriteWave("sub/hat.wav", 2000, 11025);
    std::vector<std::string> seen;
    SetFileDialogHandler([&](const CFileDialog& d) {
        // Records the folder the dialog opens in, its file name filter and its multi-select flag.
        // After the run this shows that exactly one dialog opened.
        seen.push_back(d.m_initialDir + "|" + d.m_fileName + "|" + std::to_string(d.m_flags & OFN_ALLOWMULTISELECT));
        return a + "\n" + b + "\n" + c;
    });
    answers = {IDYES};  // reload kick.wav
    RunOrganizer([&](CSampleOrganizerDlg& o) {
        o.ClickButton(IDC_ORG_ADD);
        EXPECT_EQ(o.m_sampleList.GetItemCount(), 3);
        // Root keys follow the file's rate: 44,100 Hz gives C-4, 22,050 gives C-3 and 11,025 gives
        // C-2. A file with no loop gets a loop cell equal to its length. hat.wav's 2,000 frames
        // are 3.9 x 512, shown as 3k.
        EXPECT_EQ(Row(o, 0), (Cells{"kick.wav", "0k", "C-4", "50"}));
        EXPECT_EQ(Row(o, 1), (Cells{"snare.wav", "0k", "C-3", "100"}));
        EXPECT_EQ(Row(o, 2), (Cells{"hat.wav", "3k", "C-2", "2000"}));
        EXPECT_EQ(o.GetDlgItemText(IDC_ORG_STATUS), "");
        o.PressEscape();
    });
    EXPECT_EQ(seen, (std::vector<std::string>{dir_.string() + "|*.wav|" + std::to_string(OFN_ALLOWMULTISELECT)}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"kick.wav already exists, reload changes?"}));
    // The folder remembered is that of the picked files, not the one the dialog opened in.
    EXPECT_EQ(g_lastSampleFolder, sub);
    EXPECT_EQ(g_sampleCount.load(), 3u);
    EXPECT_EQ(g_docModified, 1);
}

// Each Add click takes the next entry of filePicks: first 300 bytes of 'x', then a file of only
// the two bytes "RI".
TEST_F(SampleDialogTest, BadWaveFileGetsItsMessageAndChangesNothing) {
    AddSample("a.wav", 10, 10);
    std::vector<uint8_t> junk(300, 'x');
    filePicks = {WriteBytes("junk.wav", junk), WriteBytes("short.wav", {'R', 'I'})};
    RunOrganizer([](CSampleOrganizerDlg& o) {
        o.ClickButton(IDC_ORG_ADD);
        o.ClickButton(IDC_ORG_ADD);
        EXPECT_EQ(o.m_sampleList.GetItemCount(), 1);
        o.PressEscape();
    });
    // Each bad file gets its own message box. Neither one adds a row or disturbs sample 0.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Invalid wave file!", "Invalid wave file!"}));
    EXPECT_EQ(g_sampleCount.load(), 1u);
    EXPECT_EQ(g_sampleName[0], "a.wav");
}

TEST_F(SampleDialogTest, TheFullStoreTakesNoFurtherFile) {
    // The store fills at 255 here: 253 preloaded, one from the first pick, then one of the three
    // from the second.
    AddSamples(253);
    const std::string one = WriteWave("one.wav", 10), two = WriteWave("two.wav", 10), three = WriteWave("three.wav", 10);
    filePicks = {WriteWave("first.wav", 10), one + "\n" + two + "\n" + three};
    RunOrganizer([](CSampleOrganizerDlg& o) {
        // 253 + 1: Add stays enabled.
        o.ClickButton(IDC_ORG_ADD);
        EXPECT_TRUE(Enabled(o, IDC_ORG_ADD));
        // 254 + three files: one loaded, one message, the rest not loaded.
        o.ClickButton(IDC_ORG_ADD);
        EXPECT_EQ(o.m_sampleList.GetItemCount(), 255);
        // With 255 samples, Add is disabled.
        EXPECT_FALSE(Enabled(o, IDC_ORG_ADD));
        o.PressEscape();
    });
    // The two files that did not fit share a single message.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Cannot load more samples!"}));
    EXPECT_EQ(g_sampleCount.load(), 255u);
    // The first path of the multi-pick is the one loaded, into slot 254.
    EXPECT_EQ(g_sampleName[254], "one.wav");
}

// With quick-load set, the organizer asks for a file as it opens and has ended as OK before the
// script runs, whatever happens. When the store already holds 255 samples, no file dialog opens
// and no message box shows.
TEST_F(SampleDialogTest, QuickLoadAddsAtOnceAndClosesAfterCancelToo) {
    struct Case {
        uint32_t samples;
        bool pick;
        uint32_t after;
        int fileDialogs;
    };
    // Each case gives the samples before, whether the file dialog returns a path, the samples
    // after, and the file dialogs opened.
    for (const Case& c : {Case{1, true, 2, 1}, Case{1, false, 1, 1}, Case{255, true, 255, 0}}) {
        // Only the song is reset between cases; the handler, the quick-load flag and the file are
        // set again below.
        ResetSong();
        AddSamples(c.samples);
        int fileDialogs = 0;
        const std::string path = WriteWave("q.wav", 10);
        SetFileDialogHandler([&](const CFileDialog&) {
            ++fileDialogs;
            // An empty result is the Cancel case: the count stays 1, yet the organizer still ends
            // as OK.
            return c.pick ? path : std::string();
        });
        g_organizerQuickLoad = 1;
        bool scripted = false;
        const int result = RunOrganizer([&](CSampleOrganizerDlg& o) {
            scripted = true;
            EXPECT_TRUE(o.HasEnded());
        });
        EXPECT_TRUE(scripted);
        EXPECT_EQ(result, IDOK) << c.samples << c.pick;
        // The organizer clears the quick-load flag in every case.
        EXPECT_EQ(g_organizerQuickLoad, 0);
        EXPECT_EQ(g_sampleCount.load(), c.after);
        EXPECT_EQ(fileDialogs, c.fileDialogs);
    }
    EXPECT_TRUE(boxes.empty());
}

// Replace on row 2 with a file named like sample 5 asks to reload sample 5. After Yes it loads
// into row 5 and leaves row 2 untouched.
TEST_F(SampleDialogTest, ReplaceWithTheNameOfAnotherSampleReloadsThatOne) {
    for (int i = 0; i < 7; ++i) AddSample("s" + std::to_string(i) + ".wav", 10, 10, 48, i);
    filePicks = {WriteWave("s5.wav", 3000)};
    answers = {IDYES};
    RunOrganizer([](CSampleOrganizerDlg& o) {
        o.m_sampleList.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        o.ClickButton(IDC_ORG_REPLACE);
        // 3,000 frames / 512 is 5.9, shown as 5k; 22,050 Hz gives C-3.
        EXPECT_EQ(Row(o, 5), (Cells{"s5.wav", "5k", "C-3", "3000"}));
        EXPECT_EQ(Row(o, 2), (Cells{"s2.wav", "0k", "C-4", "10"}));
        // The total is six samples of 10 frames plus 3,000, which is 3,060 frames or 5.98 x 512,
        // so 5k.
        EXPECT_EQ(o.GetDlgItemText(IDC_ORG_TOTAL), "5k");
        o.PressEscape();
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"s5.wav already exists, reload changes?"}));
    EXPECT_EQ(g_sampleLength[5].load(), 3000u);
    // Frame 1 of sample 2 is 1 x 7 + seed 2 = 9, as AddSample wrote it, so its data was not
    // replaced.
    EXPECT_EQ(g_sampleData[2].load()[1], 9);
    EXPECT_EQ(g_sampleCount.load(), 7u);
}

// Whenever the selected row's cells are written again the loop slider shows
// that sample's loop point over its length, as when the row is chosen; a
// row written for another sample leaves it where it is.
TEST_F(SampleDialogTest, TheLoopSliderFollowsTheSelectedRowWhenItsCellsAreWrittenAgain) {
    // Case one: 1,000 / 44,100 x 500,000 = 11,337.9, truncated to 11,337, and 22,050 / 512 = 43.07
    // gives 43k. Case two: 5,512 / 22,050 x 500,000 = 124,988.7, truncated to 124,988. Case three
    // selects half.wav (250 / 1,000 gives 125,000) but reloads big.wav in row 0, so row 1 and the
    // slider keep their values.
    const struct {
        const char* name;
        const char* file;  // the file chosen for Replace
        uint32_t frames;
        std::optional<std::pair<uint32_t, uint32_t>> loop;  // its "smpl" loop, start and end
        int selected;
        int slider;        // before Replace: the selected sample's loop point over its length
        Cells row;         // the selected row after Replace
        int sliderAfter;   // loop point / length x 500,000, truncated
    } cases[] = {
        {"44,100 frames looping at 1,000 replaced by 22,050 frames without a loop", "new.wav", 22050, {}, 0,
         11337, {"new.wav", "43k", "C-3", "22050"}, 500000},
        {"replaced by 22,050 frames looping from 5,512", "new.wav", 22050, std::pair{5512u, 22049u}, 0, 11337,
         {"new.wav", "43k", "C-3", "5512"}, 124988},
        {"a file named as the other sample reloads that one", "big.wav", 22050, {}, 1, 125000,
         {"half.wav", "1k", "C-4", "250"}, 125000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a store holding only big.wav in row 0 and half.wav in row 1.
        ResetSong();
        AddSample("big.wav", 44100, 1000, 48);
        AddSample("half.wav", 1000, 250, 48);
        file_fixture::WaveParams w;
        w.rate = 22050;
        // Every frame holds 100; only the length and the loop chunk matter here.
        w.values.assign(c.frames, 100);
        w.loop = c.loop;
        filePicks = {WriteBytes(c.file, file_fixture::WaveBytes(w))};
        answers = {IDYES};  // reload the sample of that name
        RunOrganizer([&](CSampleOrganizerDlg& o) {
            o.m_sampleList.SetItemState(c.selected, LVIS_SELECTED, LVIS_SELECTED);
            EXPECT_EQ(o.m_loopSlider.GetPos(), c.slider);
            o.ClickButton(IDC_ORG_REPLACE);
            // In the second case the loop cell shows the file's loop start, 5,512, not its length.
            EXPECT_EQ(Row(o, c.selected), c.row);
            EXPECT_EQ(o.m_loopSlider.GetPos(), c.sliderAfter) << "the slider stayed where it was";
            o.PressEscape();
        });
    }
}

// Sample 3 is removed in every case. Only an oscillator set to wave 6, switched on where it has a
// switch, and naming sample 3 makes the organizer ask. Sound 0 is not checked. The sample can be
// named directly or through the split entry at 128 + 60 when the split set is 2, but not when it
// is 1.
TEST_F(SampleDialogTest, RemoveAsksOnlyWhenATestedOscillatorUsesTheSample) {
    constexpr char kQuestion[] =
        "The sample you are about to remove is being used in\n the current song! Continue anyway?";
    struct Case {
        const char* what;
        std::function<void()> use;
        bool asks;
    };
    const auto osc = [](int sound, SoundParam on, SoundParam wave, SoundParam sample, SoundParam split,
                        uint8_t waveValue, uint8_t onValue, uint8_t ref, uint8_t set) {
        // kParamCount as the switch means no on-switch is written, as for oscillator 1.
        if (on != kParamCount) g_soundBank[on][sound] = onValue;
        g_soundBank[wave][sound] = waveValue;
        g_soundBank[sample][sound] = ref;
        g_soundBank[split][sound] = set;
    };
    const std::vector<Case> cases = {
        {"sound 0 only", [&] { osc(0, kParamCount, kParamOsc1Wave, kParamOsc1Sample, kParamOsc1SplitSet, 6, 1, 3, 0); }, false},
        {"wave not 6", [&] { osc(7, kParamCount, kParamOsc1Wave, kParamOsc1Sample, kParamOsc1SplitSet, 5, 1, 3, 0); }, false},
        {"osc 2 off", [&] { osc(7, kParamOsc2On, kParamOsc2Wave, kParamOsc2Sample, kParamOsc2SplitSet, 6, 0, 3, 0); }, false},
        {"osc 3 off", [&] { osc(7, kParamOsc3On, kParamOsc3Wave, kParamOsc3Sample, kParamOsc3SplitSet, 6, 0, 3, 0); }, false},
        {"osc 2 on", [&] { osc(7, kParamOsc2On, kParamOsc2Wave, kParamOsc2Sample, kParamOsc2SplitSet, 6, 1, 3, 0); }, true},
        {"osc 1 by split", [&] {
             osc(9, kParamCount, kParamOsc1Wave, kParamOsc1Sample, kParamOsc1SplitSet, 6, 1, 255, 2);
             g_splitSample[128 + 60] = 3;
         }, true},
        {"split set not named", [&] {
             osc(9, kParamCount, kParamOsc1Wave, kParamOsc1Sample, kParamOsc1SplitSet, 6, 1, 255, 1);
             g_splitSample[128 + 60] = 3;
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case puts the sound bank, the modified flag and the store back
        // as SetUp leaves them.
        TearDown();
        SetUp();
        for (int i = 0; i < 10; ++i) AddSample("s" + std::to_string(i) + ".wav", 10, 10);
        // Split entries from 640 on name samples 9 and 3, the latter transposed by -4, to show how
        // removal renumbers them.
        g_splitSample[640 + 5] = 9;
        g_splitSample[640 + 6] = 3;
        g_splitTranspose[640 + 6] = -4;
        c.use();
        // Where the organizer asks, No is tried first and must change nothing. Where it does not
        // ask, only one run is made.
        for (int answer : {IDNO, IDYES}) {
            if (!c.asks && answer == IDNO) continue;
            boxes.clear();
            answers = {answer};
            RunOrganizer([&](CSampleOrganizerDlg& o) {
                o.m_sampleList.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
                o.ClickButton(IDC_ORG_REMOVE);
                EXPECT_EQ(o.m_sampleList.GetItemCount(), answer == IDYES ? 9 : 10);
                if (answer == IDYES) {
                    // No row stays selected.
                    EXPECT_EQ(g_currentSample, -1);
                    EXPECT_EQ(o.m_sampleList.GetSelectedCount(), 0);
                    EXPECT_FALSE(Enabled(o, IDC_ORG_REMOVE));
                    EXPECT_FALSE(Enabled(o, IDC_ORG_REPLACE));
                    // Rows after the removed one move up, so row 3 now shows s4.wav.
                    EXPECT_EQ(o.m_sampleList.GetItemText(3, 0), "s4.wav");
                }
                o.PressEscape();
            });
            EXPECT_EQ(BoxTexts(), c.asks ? std::vector<std::string>{kQuestion} : std::vector<std::string>{});
            EXPECT_EQ(g_sampleCount.load(), answer == IDYES ? 9u : 10u);
            // Only an actual removal marks the song modified.
            EXPECT_EQ(g_docModified, answer == IDYES ? 1 : 0);
        }
        // The split entries renumbered: 3 gone (transpose 0), 9 became 8.
        EXPECT_EQ(g_splitSample[640 + 5], 8);
        EXPECT_EQ(g_splitSample[640 + 6], 255);
        EXPECT_EQ(g_splitTranspose[640 + 6], 0);
    }
}

// Help shows context 7 in the trace. While open, the organizer holds a timer whose ticks poll the
// clipboard for a wave to enable Paste; regaining focus polls as well.
TEST_F(SampleDialogTest, HelpOpensContextSevenAndTheTimerPollsTheClipboard) {
    AddSample("a.wav", 10, 10);
    EXPECT_EQ(RunOrganizer([&](CSampleOrganizerDlg& o) {
        o.ClickButton(ID_DEFAULT_HELP);
        EXPECT_EQ(trace, (std::vector<std::string>{"help 7"}));
        EXPECT_EQ(g_organizerTimer, kOrganizerTimerId);
        EXPECT_FALSE(Enabled(o, IDC_ORG_PASTE));
        // SetUp installed this in-memory clipboard, so its fields can be flipped directly.
        clipboard.hasWave = true;
        o.SendMessage(WM_TIMER, kOrganizerTimerId);
        EXPECT_TRUE(Enabled(o, IDC_ORG_PASTE));
        // Held open elsewhere: the button keeps its state.
        clipboard.canOpen = false;
        clipboard.hasWave = false;
        o.SendMessage(WM_TIMER, kOrganizerTimerId);
        EXPECT_TRUE(Enabled(o, IDC_ORG_PASTE));
        clipboard.canOpen = true;
        // Focus coming back polls again, with the clipboard openable and empty, and disables
        // Paste.
        o.SendMessage(WM_SETFOCUS);
        EXPECT_FALSE(Enabled(o, IDC_ORG_PASTE));
        // The close box ends it as Cancel.
        o.SendMessage(WM_CLOSE);
        // IDCANCEL is checked on RunOrganizer's result below.
        EXPECT_TRUE(o.HasEnded());
    }), IDCANCEL);
}

}  // namespace
