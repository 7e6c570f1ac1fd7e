// The split editor run through scripts: the key rows of a set, Add in Auto and
// manual mode, Remove, the keys it never shows, the set spin and its bounds
// (also under real clicks and keys, which typing into it leaves alone), the
// state kept between openings, and the organizer opened from it.
#include "tests/gui/sample_fixture.h"
#include "tests/gui/real_input.h"
#include "ui/split_editor_dlg.h"

namespace {

using Cells = std::vector<std::string>;

// Runs the split editor modally against a song holding two samples, low.wav at index 0 and
// high.wav at index 1; the helpers read the key list and address the flat split tables.
class SplitEditorTest : public SampleDialogTest {
protected:
    // Each test starts on set 0 in manual mode with a zero transpose, so no state kept between
    // openings by a previous test reaches it. The auto case's +36 at key 12 and -47 at key 95 both
    // fit low.wav's last argument here, 48, as its root key.
    void SetUp() override {
        SampleDialogTest::SetUp();
        g_currentSplit = 0;
        g_splitAutoTranspose = 0;
        g_splitManualTranspose = 0;
        AddSample("low.wav", 1024, 1024, 48);
        AddSample("high.wav", 3000, 3000, 36);
    }
    // The script goes to the front of the queue, so the editor, the first dialog shown, takes it;
    // scripts for dialogs the editor opens are queued behind it later. The cast holds only while
    // that first dialog is a CSplitEditorDlg. Returns DoModal's result.
    int Run(std::function<void(CSplitEditorDlg&)> script) {
        dialogScripts.push_front([script](CDialog& d) { script(static_cast<CSplitEditorDlg&>(d)); });
        CSplitEditorDlg dlg;
        return dlg.DoModal();
    }
    // The three cells of a key row: note name, sample name and transpose text, which is empty for
    // a zero transpose or for a key with no sample.
    static Cells KeyRow(CSplitEditorDlg& d, int row) {
        return {d.m_keyList.GetItemText(row, 0), d.m_keyList.GetItemText(row, 1), d.m_keyList.GetItemText(row, 2)};
    }
    // Adds rows to the selection without clearing the others; Add, Remove and a set change clear
    // it again.
    static void SelectKeys(CSplitEditorDlg& d, std::initializer_list<int> rows) {
        for (int r : rows) d.m_keyList.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Index into the split tables, 128 keys per set. The list shows only keys 12 to 95, row r
    // being key r + 12: row 10 is key 22, and row 28 of set 1 is Entry(1, 40) = 168.
    static int Entry(int set, int key) { return set * 128 + key; }
};

// A fresh song shows 84 empty rows from C-1 to B-7 and the slider at its middle, 36, which means a
// transpose of 0; Escape without edits leaves the document unmodified.
TEST_F(SplitEditorTest, ANewSongShowsEveryKeyEmpty) {
    Run([](CSplitEditorDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_LABEL), "Split #1");
        ASSERT_EQ(d.m_keyList.GetItemCount(), 84);
        EXPECT_EQ(KeyRow(d, 0), (Cells{"C-1", "", ""}));
        EXPECT_EQ(KeyRow(d, 83), (Cells{"B-7", "", ""}));
        EXPECT_EQ(d.m_sampleList.GetItemCount(), 2);
        EXPECT_EQ(d.m_sampleList.GetItemText(0, 1), "2k");
        EXPECT_EQ(d.m_sampleList.GetItemText(1, 0), "high.wav");
        EXPECT_EQ(d.m_sampleList.GetItemText(1, 1), "5k");
        EXPECT_EQ(d.m_transposeSlider.GetPos(), 36);
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_VALUE), "0");
        EXPECT_TRUE(Enabled(d, IDC_SPLIT_SLIDER));
        d.PressEscape();
    });
    EXPECT_EQ(g_docModified, 0);
}

TEST_F(SplitEditorTest, AutoTransposePlaysTheSampleAtItsRootKey) {
    Run([](CSplitEditorDlg& d) {
        // Auto toggles the global flag and disables every manual-transpose control, but by itself
        // marks nothing modified.
        d.ClickButton(IDC_SPLIT_AUTO);
        EXPECT_EQ(g_splitAutoTranspose, 1);
        EXPECT_EQ(d.m_autoCheck.GetCheck(), 1);
        for (int id : {IDC_SPLIT_SLIDER, IDC_SPLIT_VALUE, IDC_SPLIT_VALUE_LABEL, IDC_SPLIT_PLUS36, IDC_SPLIT_ZERO,
                       IDC_SPLIT_MINUS36})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_EQ(g_docModified, 0);
        d.m_sampleList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        SelectKeys(d, {0, 83});
        // Add gives each selected key the selected sample with the transpose that plays it at its
        // root key, then clears the key selection.
        d.ClickButton(IDC_SPLIT_ADD);
        EXPECT_EQ(KeyRow(d, 0), (Cells{"C-1", "low.wav", "+36"}));
        EXPECT_EQ(KeyRow(d, 83), (Cells{"B-7", "low.wav", "-47"}));
        EXPECT_EQ(d.m_keyList.GetSelectedCount(), 0);
        d.ClickButton(IDC_SPLIT_AUTO);
        EXPECT_TRUE(Enabled(d, IDC_SPLIT_SLIDER));
        d.PressEscape();
    });
    // Escape does not undo Add: the entries were written at once and the document stays modified.
    EXPECT_EQ(g_splitSample[Entry(0, 12)], 0);
    EXPECT_EQ(g_splitTranspose[Entry(0, 12)], 36);
    EXPECT_EQ(g_splitTranspose[Entry(0, 95)], -47);
    EXPECT_EQ(g_docModified, 1);
}

TEST_F(SplitEditorTest, ManualTransposeFollowsTheSlider) {
    struct Case {
        int position;
        const char* value;
        int32_t stored;
        const char* shown;
    };
    // The stored transpose is 36 minus the slider position: 0 gives +36, 72 gives -36, 30 gives 6,
    // and the middle 36 gives 0, shown as an empty cell.
    for (const Case& c : {Case{0, "36", 36, "+36"}, Case{72, "-36", -36, "-36"}, Case{36, "0", 0, ""},
                          Case{30, "6", 6, "+6"}}) {
        SCOPED_TRACE(c.position);
        Run([&](CSplitEditorDlg& d) {
            d.MoveSlider(IDC_SPLIT_SLIDER, c.position);
            EXPECT_EQ(g_splitManualTranspose, c.stored);
            EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_VALUE), c.value);
            d.m_sampleList.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
            SelectKeys(d, {10});
            d.ClickButton(IDC_SPLIT_ADD);
            EXPECT_EQ(KeyRow(d, 10), (Cells{"A#1", "high.wav", c.shown}));
            d.PressEscape();
        });
        // Row 10 is key 22; index 1 is high.wav.
        EXPECT_EQ(g_splitSample[Entry(0, 22)], 1);
        EXPECT_EQ(g_splitTranspose[Entry(0, 22)], c.stored);
    }
}

TEST_F(SplitEditorTest, RemoveClearsTheSelectedKeysAndNoOtherKey) {
    // All 128 keys, the 44 hidden ones (0 to 11 and 96 to 127) included, get sample 1 and
    // transpose -3.
    for (int key = 0; key < 128; ++key) {
        g_splitSample[Entry(0, key)] = 1;
        g_splitTranspose[Entry(0, key)] = -3;
    }
    Run([](CSplitEditorDlg& d) {
        // Nothing selected: Add and Remove do nothing.
        d.ClickButton(IDC_SPLIT_REMOVE);
        d.ClickButton(IDC_SPLIT_ADD);
        EXPECT_EQ(g_docModified, 0);
        EXPECT_EQ(KeyRow(d, 5), (Cells{"F-1", "high.wav", "-3"}));
        // Every visible row selected.
        for (int r = 0; r < 84; ++r) d.m_keyList.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
        d.ClickButton(IDC_SPLIT_REMOVE);
        EXPECT_EQ(KeyRow(d, 5), (Cells{"F-1", "", ""}));
        EXPECT_EQ(d.m_keyList.GetSelectedCount(), 0);
        d.PressEscape();
    });
    EXPECT_EQ(g_docModified, 1);
    // Only the visible keys 12 to 95 are reset to sample 255 and transpose 0; the hidden ones keep
    // what they had.
    for (int key = 0; key < 128; ++key) {
        const bool shown = key >= 12 && key <= 95;
        EXPECT_EQ(g_splitSample[Entry(0, key)], shown ? 255 : 1) << key;
        EXPECT_EQ(g_splitTranspose[Entry(0, key)], shown ? 0 : -3) << key;
    }
}

// The set's up-down has no field: it keeps the keyboard after a click on an
// arrow, for its arrow keys. Digits typed into it while it has the keyboard
// are no number of its own (the toolkit's up-down hides an entry that would
// read them as its value once it loses the keyboard, a step more): only the
// arrows and the arrow keys step it.
TEST_F(SplitEditorTest, TheSpinStepsByArrowsAndKeysAndTakesNoTyping) {
    // Each input with the label expected after it: the typed digits and Tab leave the set as it
    // was, while each arrow click or Up key adds one.
    const struct {
        const char* input;  // a click on the up arrow (u), else keys as xdotool names them
        const char* shows;
    } steps[] = {{"u", "Split #2"}, {"9", "Split #2"}, {"Tab", "Split #2"}, {"u", "Split #3"},
                 {"Up", "Split #4"}, {"1 5", "Split #4"}, {"Tab", "Split #4"}};
    Run([&](CSplitEditorDlg& d) {
        // Real clicks and keys need the dialog on the display.
        ShowForInput(d);
        int n = 0;
        for (const auto& step : steps) {
            if (std::string(step.input) == "u") ClickArrow(d, IDC_SPLIT_SPIN, true);
            else Keys(step.input);
            // n numbers the steps for the failure message.
            EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_LABEL), step.shows) << "after input " << ++n << ", " << step.input;
        }
        d.PressEscape();
    });
}

TEST_F(SplitEditorTest, TheSpinChangesTheSetWithinItsBounds) {
    // Set 1, shown as Split #2, key 40, which is row 28.
    g_splitSample[Entry(1, 40)] = 0;
    g_splitTranspose[Entry(1, 40)] = 5;
    Run([](CSplitEditorDlg& d) {
        // Stepping below set 0 stays at 0.
        d.StepSpin(IDC_SPLIT_SPIN, -1);
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_LABEL), "Split #1");
        EXPECT_EQ(d.m_splitSpin.GetPos(), 0);
        // The set change clears this selection and redraws the rows from the new set.
        SelectKeys(d, {28});
        d.StepSpin(IDC_SPLIT_SPIN, +1);
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_LABEL), "Split #2");
        EXPECT_EQ(KeyRow(d, 28), (Cells{"E-3", "low.wav", "+5"}));
        EXPECT_EQ(d.m_keyList.GetSelectedCount(), 0);
        // Forty steps up from set 1 stop at the last set, 31, shown as Split #32.
        for (int i = 0; i < 40; ++i) d.StepSpin(IDC_SPLIT_SPIN, +1);
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_LABEL), "Split #32");
        EXPECT_EQ(d.m_splitSpin.GetPos(), 31);
        EXPECT_EQ(g_currentSplit, 31);
        d.StepSpin(IDC_SPLIT_SPIN, -1);
        d.StepSpin(IDC_SPLIT_SPIN, -1);
        // Set 29, Auto on and the slider moved, then OK; none of these mark the document modified.
        d.ClickButton(IDC_SPLIT_AUTO);
        d.MoveSlider(IDC_SPLIT_SLIDER, 10);
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(g_docModified, 0);
    // Reopened: the same set and Auto state, the slider in the middle.
    Run([](CSplitEditorDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_LABEL), "Split #30");
        EXPECT_EQ(d.m_splitSpin.GetPos(), 29);
        EXPECT_EQ(d.m_autoCheck.GetCheck(), 1);
        EXPECT_FALSE(Enabled(d, IDC_SPLIT_SLIDER));
        // The set and the Auto state come back on reopening, but the slider returns to 36 and the
        // manual transpose to 0, so the move to 10 is not kept.
        EXPECT_EQ(d.m_transposeSlider.GetPos(), 36);
        EXPECT_EQ(g_splitManualTranspose, 0);
        // The help button records help 3, the only trace entry across both openings.
        d.ClickButton(ID_DEFAULT_HELP);
        d.PressEscape();
    });
    EXPECT_EQ(trace, (std::vector<std::string>{"help 3"}));
}

TEST_F(SplitEditorTest, TheOrganizerRefreshesTheListsAndClosesTheEditorWithTheLastSample) {
    // Key 12 of set 0 uses high.wav.
    g_splitSample[Entry(0, 12)] = 1;
    // The organizer's script: remove the sample in its first row, then close.
    const auto removeFirst = [](CDialog& o) {
        static_cast<CSampleOrganizerDlg&>(o).m_sampleList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        o.ClickButton(IDC_ORG_REMOVE);
        o.PressEscape();
    };
    const int result = Run([&](CSplitEditorDlg& d) {
        // Queued behind the editor's own script, so the organizer opened next takes it.
        dialogScripts.push_back(removeFirst);
        d.ClickButton(IDC_SPLIT_ORGANIZER);
        // After low.wav goes, the editor stays open, refreshes its sample list and still shows
        // high.wav on key C-1.
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(d.m_sampleList.GetItemCount(), 1);
        EXPECT_EQ(d.m_sampleList.GetItemText(0, 0), "high.wav");
        EXPECT_EQ(KeyRow(d, 0), (Cells{"C-1", "high.wav", ""}));
        dialogScripts.push_back(removeFirst);
        // Removing high.wav, the last sample, ends the editor with IDOK and sets the key that used
        // it back to 255.
        d.ClickButton(IDC_SPLIT_ORGANIZER);
        EXPECT_TRUE(d.HasEnded());
        EXPECT_EQ(KeyRow(d, 0), (Cells{"C-1", "", ""}));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_sampleCount.load(), 0u);
    EXPECT_EQ(g_splitSample[Entry(0, 12)], 255);
}

}  // namespace
