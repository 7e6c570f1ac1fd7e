// Keys that reach a running dialog through the main window. Without a window
// manager a dialog that opens does not get the keyboard: the X focus stays on
// the main window, and the toolkit passes the keys typed there to the dialog
// of the modal run. They act as they do with the dialog focused: Enter in
// Song information's multi-line comment starts a new line and the dialog
// stays open for the rest of the typing, while Enter in its one-line title
// still runs "Close"; the list keys move Select command's selection (End to
// its last command), and Enter then takes the row. A dialog opened from a
// running one takes the focus from it and gives it back there as it closes,
// with the keys still coming through the main window: only the top dialog
// has the focus, and the one under it takes no input meanwhile.
#include <wx/log.h>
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
#include "shared/channel_map.h"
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

// The titles of the program's shown windows that hold the keyboard focus as
// the toolkit has it (their focused control has it), "|" between.
std::string FocusedWindows() {
    std::string titles;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        GtkWindow* w = GTK_WINDOW(l->data);
        if (!gtk_widget_get_visible(GTK_WIDGET(w)) || !gtk_window_has_toplevel_focus(w)) continue;
        const char* title = gtk_window_get_title(w);
        titles += (titles.empty() ? "" : "|") + std::string(title ? title : "(untitled)");
    }
    g_list_free(all);
    return titles;
}

std::string TitleOf(CWnd& w) { return ToolkitOf(&w)->GetLabel().utf8_string(); }

// The toolkit's own log while it lives: every message it was given.
class LogKept : public wxLog {
public:
    LogKept() : previous_(wxLog::SetActiveTarget(this)) {}
    ~LogKept() override { wxLog::SetActiveTarget(previous_); }
    std::string Containing(const std::string& part) const {
        std::string found;
        for (const std::string& m : messages_)
            if (m.find(part) != std::string::npos) found += m + "\n";
        return found;
    }

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { messages_.push_back(msg.utf8_string()); }

private:
    wxLog* previous_;
    std::vector<std::string> messages_;
};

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
            // The display has mapped the dialog before another client focuses
            // it (a window not yet viewable cannot take the focus).
            gdk_display_sync(gdk_display_get_default());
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

    // Runs `open`, which runs a dialog of template `id` modally from the
    // running dialog and returns once it ends; the X focus stays where it is.
    // Once it shows, `script` runs; a dialog the script leaves open is ended
    // as -2.
    static void WhileInnerRuns(UINT id, const std::function<void()>& open,
                               const std::function<void(CDialog&)>& script) {
        bool ran = false;
        native::Prober prober([&] {
            wxWindow* w = ModalOwner();
            auto* d = dynamic_cast<CDialog*>(WndFromToolkit(w));
            if (d == nullptr || d->GetTemplateId() != id || !w->IsShownOnScreen()) return false;
            PumpMessages(100);
            script(*d);
            if (!d->HasEnded()) d->EndDialog(-2);
            ran = true;
            return true;
        });
        open();
        EXPECT_TRUE(ran) << "the dialog opened from the running one never showed";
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

// A dialog opened from a running one, with the keys typed into the main
// window: the inner dialog takes the focus from the outer one (which has it
// then, or takes it from the main window as the focus passes through it, when
// no key came to it before) and gives it back there as it closes; only the top
// dialog has the focus, and the toolkit never hears of a control losing a
// focus it did not have. Meanwhile the outer dialog is disabled, and it comes
// back with its own controls as they were (one disabled, one not) and its
// focus on the control that had it: the next key goes on from there.
TEST_F(ModalKeysTest, ADialogOpenedFromARunningOneTakesTheFocusFromItAndGivesItBack) {
    const struct {
        const char* name;
        UINT command;   // opens the outer dialog from the main window
        bool keyFirst;  // a key comes to the outer dialog before the click
        int clicked;    // the outer dialog's control then clicked, which takes the focus
        UINT inner;     // the dialog opened from it: by the click, else by the script
        int disabled, enabled;  // two of the outer dialog's own controls
        int focusedAfterTab;    // where Tab takes the focus from the clicked control
    } cases[] = {
        {"MIDI mapper, then MIDI controllers", ID_OPTIONS_MIDI_MAPPER, true, IDC_MAPPER_CONTROLLERS,
         IDD_MIDI_CONTROLLERS, IDC_MAPPER_SOUND_1 + 2, IDC_MAPPER_SOUND_1, IDC_MAPPER_HELP},
        {"Song information, then Select command", ID_FILE_SONG_INFO, true, IDC_SONG_TITLE, IDD_SELECT_COMMAND,
         IDC_VISIT_PAGE, IDC_SONG_AUTHOR, IDC_SONG_AUTHOR},
        {"Song information without a key, then Select command", ID_FILE_SONG_INFO, false, IDC_SONG_TITLE,
         IDD_SELECT_COMMAND, IDC_VISIT_PAGE, IDC_SONG_AUTHOR, IDC_SONG_AUTHOR},
    };
    int32_t polyphony[kMidiChannels];
    for (int n = 0; n < kMidiChannels; ++n) polyphony[n] = g_channelPolyphony[n];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < kMidiChannels; ++n) g_channelPolyphony[n] = n == 0 ? 4 : 0;  // channel 3's list greyed
        g_songTitle = "Dawn";
        g_songComment = "N/A";  // no page to visit: "Visit page" greyed
        g_curCommand = 0;
        const LogKept log;
        WhileItRuns([&] { session_->frame->ExecuteCommand(c.command); }, Keyboard::MainWindow, [&](CDialog& outer) {
            const std::string outerTitle = TitleOf(outer);
            ASSERT_FALSE(outer.GetDlgItem(c.disabled)->IsWindowEnabled()) << "the control to stay greyed is not";
            ASSERT_TRUE(outer.GetDlgItem(c.enabled)->IsWindowEnabled());
            wxWindow* clicked = ToolkitOf(outer.GetDlgItem(c.clicked));
            if (c.keyFirst) {
                Keys("shift+Tab");
                EXPECT_EQ(FocusedWindows(), outerTitle) << "the outer dialog did not take the focus";
            }
            std::string focusedWhileInnerRuns, innerTitle;
            bool outerEnabledWhileInnerRuns = true;
            WhileInnerRuns(
                c.inner,
                [&] {
                    ClickControl(outer, c.clicked);
                    if (c.inner == IDD_SELECT_COMMAND) CSelectCommandDlg().DoModal();  // as the view opens it
                },
                [&](CDialog& inner) {
                    innerTitle = TitleOf(inner);
                    Keys("Tab");
                    Settles([&] { return FocusedWindows() == innerTitle; });
                    focusedWhileInnerRuns = FocusedWindows();
                    outerEnabledWhileInnerRuns = gtk_widget_is_sensitive(GTK_WIDGET(clicked->GetHandle()));
                    Keys("Escape");
                    Settles([&] { return inner.HasEnded(); });
                    EXPECT_TRUE(inner.HasEnded()) << "Escape did not close the inner dialog";
                });
            EXPECT_EQ(focusedWhileInnerRuns, innerTitle) << "the windows with the focus while the inner dialog runs";
            EXPECT_FALSE(outerEnabledWhileInnerRuns) << "the outer dialog took input while the inner one ran";

            Settles([&] { return FocusedWindows() == outerTitle; });
            EXPECT_EQ(FocusedWindows(), outerTitle) << "the windows with the focus once the inner dialog closed";
            EXPECT_TRUE(gtk_widget_is_sensitive(GTK_WIDGET(clicked->GetHandle())))
                << "the outer dialog stayed disabled";
            EXPECT_FALSE(outer.GetDlgItem(c.disabled)->IsWindowEnabled())
                << "the outer dialog's own greyed control came back enabled";
            EXPECT_TRUE(outer.GetDlgItem(c.enabled)->IsWindowEnabled()) << "the outer dialog's own control stayed greyed";
            EXPECT_EQ(wxWindow::FindFocus(), clicked) << "the focus did not come back to the control that had it";
            Keys("Tab");
            wxWindow* next = ToolkitOf(outer.GetDlgItem(c.focusedAfterTab));
            Settles([&] { return wxWindow::FindFocus() == next; });
            EXPECT_EQ(wxWindow::FindFocus(), next)
                << "Tab typed into the main window did not move the focus on from the control that had it "
                   "(the keys did not reach the outer dialog, or its focus was lost)";
            EXPECT_EQ(FocusedXWindow(), XWindowOfToolkit(ToolkitOf(session_->frame)))
                << "the keys did not all come through the main window";
        });
        const std::string main = TitleOf(*session_->frame);
        Settles([&] { return FocusedWindows() == main; });
        EXPECT_EQ(FocusedWindows(), main) << "the windows with the focus once both closed";
        EXPECT_EQ(log.Containing("even though it didn't have it"), "")
            << "the toolkit was told of a control losing a focus it did not have";
    }
    for (int n = 0; n < kMidiChannels; ++n) g_channelPolyphony[n] = polyphony[n];
}
