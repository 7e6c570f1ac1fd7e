// Keys that reach a running dialog through the main window. Without a window
// manager a dialog that opens does not get the keyboard: the X focus stays on
// the main window, and the toolkit passes the keys typed there to the dialog
// of the modal run. They act as they do with the dialog focused: Enter in
// Song information's multi-line comment starts a new line and the dialog
// stays open for the rest of the typing, while Enter in its one-line title
// still runs "Close"; the list keys move Select command's selection (End to
// its last command), and Enter then takes the row.
#include <wx/window.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/native_windows.h"
#include "tests/gui/real_input.h"

#include "platform/window/wx_bridge.h"
#include "res/resource_ids.h"
#include "shared/song_info.h"
#include "ui/select_command_dlg.h"

namespace {

// Which window the display gives the keyboard while the dialog runs.
enum class Keyboard { MainWindow, Dialog };

const char* NameOf(Keyboard k) { return k == Keyboard::MainWindow ? "the main window" : "the dialog"; }

// The X window that has the keyboard focus (0 when xdotool tells none).
unsigned long FocusedXWindow() {
    unsigned long id = 0;
    if (FILE* p = ::popen("xdotool getwindowfocus 2>/dev/null", "r")) {
        if (std::fscanf(p, "%lu", &id) != 1) id = 0;
        ::pclose(p);
    }
    return id;
}

unsigned long XWindowOfToolkit(wxWindow* w) { return w ? native::XWindowOf(GTK_WINDOW(w->GetHandle())) : 0; }

// Pumps the toolkit's messages until `done` holds, for at most 5 s.
bool Settles(const std::function<bool()>& done) {
    for (int i = 0; i < 250 && !done(); ++i) PumpMessages(20);
    return done();
}

class ModalKeysTest : public SessionTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(OpenSession());
        SetModalDialogHandler(nullptr);  // the toolkit's own modal loop, with its grab
    }

    // Runs `open`, which runs a dialog modally and returns once it ends. Once
    // the dialog shows, the display gives `keyboard` the keyboard focus and
    // `script` types; a dialog the script leaves open is ended as -2.
    void WhileItRuns(const std::function<void()>& open, Keyboard keyboard, const std::function<void(CDialog&)>& script) {
        bool ran = false;
        native::Prober prober([&] {
            wxWindow* w = ModalOwner();
            auto* d = dynamic_cast<CDialog*>(WndFromToolkit(w));
            const unsigned long dialogXid = d ? XWindowOfToolkit(w) : 0;
            if (dialogXid == 0 || !w->IsShownOnScreen()) return false;
            const unsigned long target =
                keyboard == Keyboard::MainWindow ? XWindowOfToolkit(ToolkitOf(session_->frame)) : dialogXid;
            const std::string cmd = "xdotool windowfocus --sync " + std::to_string(target);
            EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
            PumpMessages(100);
            EXPECT_EQ(FocusedXWindow(), target) << "the display did not give " << NameOf(keyboard) << " the keyboard";
            script(*d);
            if (!d->HasEnded()) d->EndDialog(-2);
            ran = true;
            return true;
        });
        open();
        EXPECT_TRUE(ran) << "the dialog never showed";
    }
};

}  // namespace

// Enter in the multi-line comment is a new line there, whichever window has
// the keyboard; in the one-line title it runs "Close" and ends the dialog.
TEST_F(ModalKeysTest, EnterInSongInformationActsAsInTheDialog) {
    const struct {
        const char* name;
        int field;
        const char* keys;
        bool openAfter;
        std::string text;  // the field's text after the keys
    } cases[] = {
        {"the comment", IDC_SONG_COMMENT, "ctrl+End Return x space y", true, "N/A\nx y"},
        {"the title", IDC_SONG_TITLE, "End s Return", false, "Dawns"},
    };
    for (Keyboard keyboard : {Keyboard::MainWindow, Keyboard::Dialog})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", keys typed into " << NameOf(keyboard));
            g_songTitle = "Dawn";
            g_songComment = "N/A";
            bool open = false;
            std::string text;
            WhileItRuns([&] { session_->frame->ExecuteCommand(ID_FILE_SONG_INFO); }, keyboard, [&](CDialog& d) {
                // Clicked, as a user moves there: the click focuses the field
                // in the dialog, and leaves the X focus where it was.
                ClickControl(d, c.field);
                Keys(c.keys);
                Settles([&] { return d.HasEnded() || d.GetDlgItemText(c.field) == c.text; });
                open = !d.HasEnded();
                text = d.GetDlgItemText(c.field);
            });
            EXPECT_EQ(open, c.openAfter) << (open ? "Enter left the dialog open" : "Enter closed the dialog");
            if (c.openAfter) EXPECT_EQ(text, c.text) << "the comment did not take the typing";
            else EXPECT_EQ(g_songTitle, c.text) << "Close did not take the title";
        }
}

// Each list key moves the selection as it does with the dialog focused (the
// pages by as many rows); Enter then ends the dialog with that row.
TEST_F(ModalKeysTest, ListKeysMoveSelectCommandsSelectionAsInTheDialog) {
    const struct {
        const char* keys;
        int from;
        int to;  // -1: a row other than `from`, the same for both windows
    } cases[] = {
        {"End", 3, kCommandListRows - 1}, {"Home", 5, 0}, {"Up", 3, 2},
        {"Down", 3, 4}, {"Page_Down", 0, -1}, {"Page_Up", kCommandListRows - 1, -1},
    };
    for (const auto& c : cases) {
        int chosen[2] = {-1, -1};
        for (Keyboard keyboard : {Keyboard::MainWindow, Keyboard::Dialog}) {
            SCOPED_TRACE(testing::Message() << c.keys << " from row " << c.from << ", typed into " << NameOf(keyboard));
            g_curCommand = c.from;
            int result = 0;
            WhileItRuns([&] { result = CSelectCommandDlg().DoModal(); }, keyboard, [&](CDialog& d) {
                d.FocusControl(IDC_COMMAND_LIST);
                Keys(c.keys);
                Keys("Return");
                Settles([&] { return d.HasEnded(); });
            });
            EXPECT_EQ(result, IDOK) << "Enter did not end the dialog as OK";
            chosen[int(keyboard)] = g_curCommand;
            if (c.to >= 0) EXPECT_EQ(g_curCommand, c.to) << c.keys << " did not select row " << c.to;
            else EXPECT_NE(g_curCommand, c.from) << c.keys << " left the selection where it was";
        }
        EXPECT_EQ(chosen[0], chosen[1]) << c.keys << " through the main window selected row " << chosen[0]
                                        << ", with the dialog focused row " << chosen[1];
    }
}
