// A modal window (a file chooser, a message box, a dialog) disables the
// window it is opened from, the main window or a dialog running modally,
// until it ends. A window so disabled opens no modal window of its own:
// asked for one meanwhile (as a handler of the disabled window would be,
// reached by a path the toolkit does not refuse), it opens nothing and
// answers at once, so that no modal loop runs inside another's. Once the
// modal window has ended, the window is enabled again and opens them as
// before.
#include <cstdlib>
#include <functional>
#include <optional>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/native_windows.h"

#include "platform/window/wx_bridge.h"
#include "res/resource_ids.h"
#include "ui/select_command_dlg.h"

namespace {

constexpr char kFilter[] = "Wave files (*.wav)|*.wav||";

class ModalOwnerTest : public SessionTest {
protected:
    // An ended chooser is destroyed a moment after it hides: gone before the
    // main window that owns it goes with the test.
    void TearDown() override {
        for (int i = 0; i < 250 && native::FileChoosersAlive() > 0; ++i) PumpMessages(20);
        EXPECT_EQ(native::FileChoosersAlive(), 0) << "an ended chooser is kept";
        SessionTest::TearDown();
    }
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(OpenSession());
        SetFileDialogHandler(nullptr);   // the toolkit's own chooser
        SetModalDialogHandler(nullptr);  // the toolkit's own modal loop
        UseWindowedMessageBoxes();
        // The chooser keeps its settings in memory: a bare test server has no
        // desktop settings service.
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
    }
};

// The modal windows, each opened as the program opens it: its run's answer.
struct Kind {
    const char* what;
    std::function<int()> run;
    // What the run returns when it opens nothing; none for a message box,
    // which shows whatever window asks: the program has something to tell.
    std::optional<int> refused;
};

std::vector<Kind> Kinds() {
    return {
        {"a file chooser",
         [] {
             CFileDialog dlg(true, "", "", OFN_HIDEREADONLY, kFilter);
             dlg.m_title = "Asked for";
             return dlg.DoModal();
         },
         IDCANCEL},
        {"a message box", [] { return AfxMessageBox("Asked for", MB_OKCANCEL); }, std::nullopt},
        {"a dialog", [] { return CSelectCommandDlg().DoModal(); }, -1},
    };
}

// Ends the modal window that a kind's run opened, if one shows and runs over
// `opener`: the chooser, the message box, or a dialog running modally.
bool EndAskedForWindow(wxWindow* opener) {
    if (const auto chooser = native::Find("Asked for")) {
        native::Close(*chooser);
        return true;
    }
    if (const auto box = native::Find("MorvelCanopy I")) {
        native::Close(*box);
        return true;
    }
    wxWindow* top = ModalOwner();
    if (auto* d = dynamic_cast<CDialog*>(WndFromToolkit(top)); d && top != opener) {
        d->EndDialog(IDCANCEL);
        return true;
    }
    return false;
}

}  // namespace

// Each kind, opened from the main window and from a dialog running modally
// (Set steps per beat): the window it is opened from is disabled while it
// runs, and enabled again once it has ended.
TEST_F(ModalOwnerTest, EachModalWindowDisablesTheWindowItIsOpenedFromUntilItEnds) {
    for (const Kind& k : Kinds())
        for (const bool fromADialog : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.what << " opened from "
                                            << (fromADialog ? "a dialog" : "the main window"));
            wxWindow* opener = nullptr;
            bool ran = false, openerEnabled = true, openerEnabledAfter = false;
            // Runs the kind from the window that runs it now, looking at that
            // window while the kind shows.
            auto runFromOpener = [&] {
                opener = ModalOwner();
                native::Prober ender([&] {
                    if (!EndAskedForWindow(opener)) return false;
                    openerEnabled = opener->IsEnabled();
                    return ran = true;
                });
                k.run();
                openerEnabledAfter = opener->IsEnabled();
            };
            if (fromADialog) {
                native::Prober inDialog([&] {
                    auto* d = dynamic_cast<CDialog*>(WndFromToolkit(ModalOwner()));
                    if (d == nullptr || !ToolkitOf(d)->IsShownOnScreen()) return false;
                    runFromOpener();
                    d->EndDialog(IDCANCEL);
                    return true;
                });
                session_->frame->ExecuteCommand(ID_EDIT_STEPS_PER_BEAT);
            } else {
                runFromOpener();
            }
            ASSERT_TRUE(ran) << "it never showed";
            EXPECT_FALSE(openerEnabled) << "the window it was opened from took input while it ran";
            EXPECT_TRUE(openerEnabledAfter) << "the window it was opened from stayed disabled after it ended";
        }
}

// While a chooser opened from the main window runs, the main window, asked
// for a chooser or a dialog, opens none and answers at once.
TEST_F(ModalOwnerTest, AWindowThatAModalWindowDisablesOpensNoOtherUntilItEnds) {
    wxWindow* main = ToolkitOf(session_->frame);
    for (const Kind& k : Kinds()) {
        if (!k.refused) continue;
        SCOPED_TRACE(k.what);
        bool opened = false, asked = false;
        int answer = 0;
        CFileDialog first(true, "", "", OFN_HIDEREADONLY, kFilter);
        first.m_title = "First chooser";
        native::Prober prober([&] {
            const auto d = native::Find("First chooser");
            if (!d) return false;
            {
                // Ends what the ask opens, should it open anything.
                native::Prober ender([&] { return opened = EndAskedForWindow(main); });
                answer = k.run();
            }
            asked = true;
            native::Close(*d);
            return true;
        });
        EXPECT_EQ(first.DoModal(), IDCANCEL);
        ASSERT_TRUE(asked) << "the first chooser never showed";
        EXPECT_FALSE(opened) << "the main window opened " << k.what << " while its chooser ran";
        EXPECT_EQ(answer, *k.refused);
    }
    // Enabled again, the main window opens a dialog as before.
    bool shown = false;
    native::Prober ender([&] { return shown = EndAskedForWindow(main); });
    EXPECT_EQ(CSelectCommandDlg().DoModal(), IDCANCEL);
    EXPECT_TRUE(shown) << "the main window opened no dialog once its chooser had ended";
}
