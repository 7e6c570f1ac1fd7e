// The select-sample dialog run through scripts: the choice it opens with, the
// focus-driven enabling, the result on every way of closing (a selected row
// wins; Escape past a bad split number keeps a valid choice), the split
// number's checks, the spin, the double click, its place and "Load wav".
#include <wx/window.h>

#include <algorithm>

#include "tests/gui/sample_fixture.h"
#include "platform/window/wx_bridge.h"
#include "ui/select_sample_dlg.h"

namespace {

// Each test starts with three samples, a.wav, b.wav and c.wav, each added with the arguments 10,
// 10. The offset is reset to 0 so the dialog opens at its plain place unless a test moves it.
class SelectSampleTest : public SampleDialogTest {
protected:
    void SetUp() override {
        SampleDialogTest::SetUp();
        g_selectSampleOffsetX = 0;
        AddSample("a.wav", 10, 10);
        AddSample("b.wav", 10, 10);
        AddSample("c.wav", 10, 10);
    }
    // Opens the dialog with choice, runs the script; returns DoModal's result.
    int Run(int32_t choice, std::function<void(CSelectSampleDlg&)> script) {
        // The choice goes in through this global and the dialog's result comes back through the
        // same global, so after Run it holds whatever the dialog wrote on closing.
        g_selectedSampleOrSplit = choice;
        // The script is put at the front, so this dialog takes it ahead of any script queued with
        // push_back for a dialog opened later.
        dialogScripts.push_front([script](CDialog& d) { script(static_cast<CSelectSampleDlg&>(d)); });
        CSelectSampleDlg dlg;
        return dlg.DoModal();
    }
    // Both helpers demand all three control states, so in a mixed state both return false; the
    // tests therefore check both.
    static bool SingleActive(CDialog& d) {
        return Enabled(d, IDC_SEL_SINGLE_GROUP) && !Enabled(d, IDC_SEL_SPLIT_GROUP) && !Enabled(d, IDC_SEL_SPLIT_LABEL);
    }
    static bool SplitActive(CDialog& d) {
        return !Enabled(d, IDC_SEL_SINGLE_GROUP) && Enabled(d, IDC_SEL_SPLIT_GROUP) && Enabled(d, IDC_SEL_SPLIT_LABEL);
    }
};

// A split number n shows in the field as n and comes back as 1000 + n, as 1005 and 5 show. Choice
// 255 matches no row among three samples, so no row is selected, the field shows 1, the single
// group is still the active one, and closing yields the split value 1001.
TEST_F(SelectSampleTest, OpensWithTheChoiceAndClosingAtOnceGivesItBack) {
    struct Case {
        int32_t choice;
        int row;
        const char* field;
        bool single;
        int32_t result;
    };
    for (const Case& c : {Case{1005, -1, "5", false, 1005}, Case{2, 2, "1", true, 2}, Case{0, 0, "1", true, 0},
                          Case{255, -1, "1", true, 1001}, Case{1032, -1, "32", false, 1032}}) {
        // Escape returns IDCANCEL but writes the same choice as OK, so only the return code
        // differs between the two ways of closing.
        for (bool escape : {false, true}) {
            SCOPED_TRACE(std::to_string(c.choice) + (escape ? " escape" : " close"));
            const int result = Run(c.choice, [&](CSelectSampleDlg& d) {
                EXPECT_EQ(d.m_sampleList.GetCount(), 3);
                EXPECT_EQ(d.m_sampleList.GetText(1), "b.wav");
                EXPECT_EQ(d.m_sampleList.GetCurSel(), c.row);
                EXPECT_EQ(d.GetDlgItemText(IDC_SEL_SPLIT), c.field);
                EXPECT_EQ(SingleActive(d), c.single);
                EXPECT_EQ(SplitActive(d), !c.single);
                if (escape) d.PressEscape();
                else d.ClickButton(IDOK);
            });
            EXPECT_EQ(result, escape ? IDCANCEL : IDOK);
            EXPECT_EQ(g_selectedSampleOrSplit, c.result);
        }
    }
    // None of the ten runs raises a message box.
    EXPECT_TRUE(boxes.empty());
}

// Typing a split number drops the row selection, and OK then returns 1000 + 7.
TEST_F(SelectSampleTest, TypingASplitNumberClearsTheRow) {
    Run(2, [](CSelectSampleDlg& d) {
        d.TypeText(IDC_SEL_SPLIT, "7");
        EXPECT_EQ(d.m_sampleList.GetCurSel(), -1);
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(g_selectedSampleOrSplit, 1007);
    // The spin writes the number too, and a selected row still wins.
    Run(2, [](CSelectSampleDlg& d) {
        // Choice 2 opens with the field at 1, so one step up gives 2. The row set afterwards still
        // wins: Enter yields 1, not 1002.
        d.StepSpin(IDC_SEL_SPLIT_SPIN, +1);
        EXPECT_EQ(d.GetDlgItemText(IDC_SEL_SPLIT), "2");
        EXPECT_EQ(d.m_sampleList.GetCurSel(), -1);
        d.m_sampleList.SetCurSel(1);
        d.PressEnter();
    });
    EXPECT_EQ(g_selectedSampleOrSplit, 1);
}

// Focusing the split field clears the row. A row set after that survives focusing the list, and
// Escape then keeps that row, 2.
TEST_F(SelectSampleTest, FocusMovesTheActiveChoice) {
    Run(1, [](CSelectSampleDlg& d) {
        d.FocusControl(IDC_SEL_SPLIT);
        EXPECT_TRUE(SplitActive(d));
        EXPECT_EQ(d.m_sampleList.GetCurSel(), -1);
        d.m_sampleList.SetCurSel(2);
        d.FocusControl(IDC_SEL_LIST);
        EXPECT_TRUE(SingleActive(d));
        EXPECT_EQ(d.m_sampleList.GetCurSel(), 2);
        d.PressEscape();
    });
    EXPECT_EQ(g_selectedSampleOrSplit, 2);
}

// A bad number makes OK show one box and leave the dialog open. Escape then keeps the opening
// choice if it was valid (1005, 2), and otherwise falls back to 1001, as happens for 1040 and -3.
TEST_F(SelectSampleTest, SplitNumberChecksAndEscapeKeepsAValidChoice) {
    struct Case {
        int32_t choice;
        const char* typed;
        const char* message;
        int32_t afterEscape;
    };
    for (const Case& c : {Case{1005, "40", "Please enter an integer between 1 and 32.", 1005},
                          Case{1005, "0", "Please enter an integer between 1 and 32.", 1005},
                          Case{2, "x", "Please enter an integer.", 2},
                          Case{1040, "", "Please enter an integer.", 1001},
                          Case{-3, "33", "Please enter an integer between 1 and 32.", 1001}}) {
        SCOPED_TRACE(c.choice);
        // Cleared on each pass so that BoxTexts holds only the one message from this case.
        boxes.clear();
        Run(c.choice, [&](CSelectSampleDlg& d) {
            d.TypeText(IDC_SEL_SPLIT, c.typed);
            d.ClickButton(IDOK);
            EXPECT_FALSE(d.HasEnded());
            d.PressEscape();
        });
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(g_selectedSampleOrSplit, c.afterEscape);
    }
}

// The spin clamps at both ends: from 32 a step up stays at 32, and from 1 a step down stays at 1.
TEST_F(SelectSampleTest, SpinStaysWithinTheSets) {
    Run(1032, [](CSelectSampleDlg& d) {
        d.StepSpin(IDC_SEL_SPLIT_SPIN, +1);
        EXPECT_EQ(d.GetDlgItemText(IDC_SEL_SPLIT), "32");
        d.TypeText(IDC_SEL_SPLIT, "1");
        d.StepSpin(IDC_SEL_SPLIT_SPIN, -1);
        EXPECT_EQ(d.GetDlgItemText(IDC_SEL_SPLIT), "1");
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(g_selectedSampleOrSplit, 1001);
}

TEST_F(SelectSampleTest, DoubleClickIsOk) {
    // A double click on row 1 ends the dialog with IDOK and row 1, overriding the split 10 it
    // opened with.
    const int result = Run(1010, [](CSelectSampleDlg& d) { d.DoubleClickRow(IDC_SEL_LIST, 1); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_selectedSampleOrSplit, 1);
}

TEST_F(SelectSampleTest, OpensMovedBesideTheOscillatorAtItsSize) {
    CRect plain, moved;
    wxSize least;
    Run(0, [&](CSelectSampleDlg& d) {
        d.GetWindowRect(&plain);
        d.PressEscape();
    });
    // The second run, moved by 211, is measured against the first run at offset 0: only left
    // shifts, by exactly 211.
    g_selectSampleOffsetX = 211;
    Run(0, [&](CSelectSampleDlg& d) {
        // The minimum size is read before Show, and the pump lets the toolkit apply the size it
        // gives the shown window before that size is measured.
        least = ToolkitOf(&d)->GetMinSize();
        ToolkitOf(&d)->Show();  // the size the toolkit gives the shown window
        PumpMessages(40);
        d.GetWindowRect(&moved);
        d.PressEscape();
    });
    EXPECT_EQ(moved.left - plain.left, 211);
    EXPECT_EQ(moved.top, plain.top);
    // 216 x 216, or what the controls need where the dialog font makes
    // them larger.
    EXPECT_EQ(moved.Width(), std::max(216, least.x));
    EXPECT_EQ(moved.Height(), std::max(216, least.y));
}

TEST_F(SelectSampleTest, LoadWavAppendsTheAddedSamples) {
    // The picker returns both written paths on one newline-separated line, so a single pick adds
    // two samples.
    filePicks = {WriteWave("x.wav", 10) + "\n" + WriteWave("y.wav", 20)};
    g_docModified = 1;
    Run(1, [&](CSelectSampleDlg& d) {
        // Pushed at the back, this script goes to the sample organizer that Load wav opens, and it
        // finds that dialog already ended.
        dialogScripts.push_back([](CDialog& o) { EXPECT_TRUE(o.HasEnded()); });
        d.ClickButton(IDC_SEL_LOAD_WAV);
        EXPECT_EQ(d.m_sampleList.GetCount(), 5);
        EXPECT_EQ(d.m_sampleList.GetText(3), "x.wav");
        EXPECT_EQ(d.m_sampleList.GetText(4), "y.wav");
        // After the load the list grows to 5, and the selection stays on row 1.
        EXPECT_EQ(d.m_sampleList.GetCurSel(), 1);
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(g_organizerQuickLoad, 0);
    EXPECT_EQ(g_sampleCount.load(), 5u);
    EXPECT_EQ(g_selectedSampleOrSplit, 1);
    EXPECT_EQ(g_docModified, 1);
    EXPECT_EQ(dialogs, (std::vector<UINT>{IDD_SELECT_SAMPLE, IDD_SAMPLE_ORGANIZER}));
}

}  // namespace
