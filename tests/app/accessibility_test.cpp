// The real program with the desktop's accessibility bridge on, as on a desktop
// where a screen reader or another assistive client runs: a client on a
// private accessibility bus reads the Edit menu, chooses Format patterns...
// through it, reads the dialog while it is open, tries another row while it
// runs, presses Escape and reads the menu again. The program answers every
// read and prints no warning or critical message of the toolkit.

#include "platform/window/resources.h"
#include "res/resource_ids.h"
#include "shared/constants.h"
#include "tests/app/accessibility_bus.h"

using namespace accessibility_clients;

namespace {

// The rows of the Edit menu, separators as "-".
constexpr char kEditRows[] =
    "Undo|-|Cut|Copy|Paste|Duplicate|-|Select All|Select Track|-|Copy tweaking|Paste tweaking|-|"
    "Format patterns...|Set steps per beat...";

// The rows without the greyed marks, which follow what the song allows.
std::string RowNames(std::string rows) {
    for (size_t at; (at = rows.find(" (greyed)")) != std::string::npos;) rows.erase(at, 9);
    return rows;
}

}  // namespace

TEST_F(ProgramTest, AnAccessibilityClientReadsTheMenuAndAFormatterOpenedFromItWithoutToolkitComplaints) {
    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        Start(fs::path(MC_SOURCE_DIR) / "songs");
        ASSERT_FALSE(MainWindow().empty());
        const auto [output, clientSaid] = RunClient(root_, "accessible_client.py", "", 300);
        EXPECT_EQ(LineOf(output, "status "), "0") << "the client could not read the program: " << clientSaid << "\n"
                                                  << output;

        EXPECT_EQ(RowNames(LineOf(output, "Edit: ")), kEditRows);
        const std::string open = LineOf(output, "Edit open: ");
        EXPECT_EQ(RowNames(open), kEditRows);
        EXPECT_EQ(open.find("Format patterns... (greyed)"), std::string::npos) << open;
        EXPECT_EQ(LineOf(output, "Dialog: "),
                  "panel: New length of the patterns|label: New length of the patterns|radio button: 16 steps|"
                  "radio button: 32 steps|radio button: 64 steps|radio button: 128 steps|radio button: 24 steps|"
                  "radio button: 48 steps|radio button: 96 steps|push button: OK|push button: Cancel")
            << "the formatter's controls as the client read them while it was open";
        // While the formatter runs modally no row's command can run: the
        // client finds every row unavailable, and another row's action opens
        // nothing, then or after.
        std::string unavailable;
        for (const std::string& row : Names(kEditRows))
            unavailable += (unavailable.empty() ? "" : "|") + (row == "-" ? row : row + " (greyed)");
        EXPECT_EQ(LineOf(output, "Edit while the formatter runs: "), unavailable);
        const std::string steps = FindDialogResource(IDD_STEPS_PER_BEAT)->caption;
        EXPECT_FALSE(Holds(Names(LineOf(output, "Windows while the formatter runs: ")), steps)) << output;
        EXPECT_FALSE(Holds(Names(LineOf(output, "Windows after: ")), steps)) << output;
        EXPECT_EQ(RowNames(LineOf(output, "Edit again: ")), kEditRows) << "the menu read after the formatter closed";

        EXPECT_EQ(ToolkitComplaints(), "") << "the toolkit complained while the client read the program";
        Press(MainWindow(), "ctrl+q");
        EXPECT_EQ(WaitExit(kWithin), 0);
    });
}

// The help viewer and every dialog of the main window's menus, opened through
// its row's action with the menu closed (as a client's action leaves it), read
// whole while it is open (every object's place among it, the help's hidden
// tabs' too), closed with Escape, and the program read whole after
// it by the same client and by a new one: the program answers every read, a
// dialog's window is a dialog to the client (the help viewer, a window of its
// own, a frame), and the toolkit complains of nothing, neither of the action
// nor of what a window leaves behind once it has gone while a client is
// connected.
TEST_F(ProgramTest, AnAccessibilityClientReadsEveryDialogOfTheMenusAndTheProgramAfterEachWithoutToolkitComplaints) {
    // The help viewer is a window of its own beside the program's, a frame.
    std::vector<MenuWindow> windows{{"Help", "Help Contents", "Morvel Canopy Help - Morvel Canopy Help", "frame"}};
    for (const MenuWindow& d : MenuDialogs()) windows.push_back(d);
    std::string args;
    for (const MenuWindow& w : windows) args += Named(w);

    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        // The first start's help seen already: the help viewer opens from
        // its row, as the dialogs do.
        fs::create_directories(Settings().parent_path());
        std::ofstream(Settings()) << "[Miscellaneous]\nFirst Run=0\n";

        Start(fs::path(MC_SOURCE_DIR) / "songs");
        ASSERT_FALSE(MainWindow().empty());
        const auto [output, clientSaid] = RunClient(root_, "accessible_dialogs.py", args, 600);
        EXPECT_EQ(LineOf(output, "status "), "0") << "the client could not go through the windows: " << clientSaid
                                                  << "\n" << output;
        for (const MenuWindow& w : windows) {
            SCOPED_TRACE(w.title);
            // A screen reader announces a dialog as one by its role.
            EXPECT_EQ(LineOf(output, "Role " + w.title + ": "), w.role) << output;
            // Read whole: more than the window and its one panel.
            EXPECT_GT(std::atoi(LineOf(output, "Read " + w.title + ": ").c_str()), 2) << output;
            EXPECT_GT(std::atoi(LineOf(output, "Program after " + w.title + ": ").c_str()), 2) << output;
            EXPECT_GT(std::atoi(LineOf(output, "New client after " + w.title + ": ").c_str()), 2) << output;
        }

        EXPECT_EQ(ToolkitComplaints(), "") << "the toolkit complained while the clients went through the windows";
        Press(MainWindow(), "ctrl+q");
        EXPECT_EQ(WaitExit(kWithin), 0);
    });
}

// The same windows closed while no client is connected, as when an inspector
// or an on-screen keyboard has read a window and gone: the toolkit's bridge
// listens only while a client is connected, yet answers the next client to
// connect from what it kept. The help viewer of the first start and then every
// dialog of the menus are each read open by a client, which leaves; the window
// closes; a new client then reads the program (and opens the next window): it
// finds nothing of the window that closed, and the toolkit complains of
// nothing while it reads.
TEST_F(ProgramTest, AClientConnectingAfterAWindowClosedUnwatchedFindsNothingOfItAndNoToolkitComplaints) {
    // The help viewer of the first start, open already, then the dialogs.
    std::vector<MenuWindow> windows{{"", "", "Morvel Canopy Help - Getting started", "frame"}};
    for (const MenuWindow& d : MenuDialogs()) windows.push_back(d);
    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        Start(fs::path(MC_SOURCE_DIR) / "songs");
        ASSERT_FALSE(MainWindow().empty());
        ASSERT_TRUE(FirstRunHelpShown());

        std::string reported;  // the complaints already reported
        for (size_t k = 0; k <= windows.size(); ++k) {
            // Client k reads the program after window k - 1 has closed, then
            // opens window k through its row's action and reads it.
            const bool opens = k > 0 && k < windows.size();
            const std::string after = k > 0 ? windows[k - 1].title : "";
            const std::string step = (k == 0 ? "a client that read the program with the help viewer open"
                                             : "a new client that connected after '" + after +
                                                   "' closed while no client was connected") +
                                     (opens ? " and opened '" + windows[k].title + "'" : "");
            SCOPED_TRACE(step);
            const auto [output, clientSaid] =
                RunClient(root_, "accessible_dialogs.py", " --one" + (opens ? Named(windows[k]) : ""), 300);
            ASSERT_EQ(LineOf(output, "status "), "0") << "the client failed: " << clientSaid << "\n" << output;
            const std::vector<std::string> open = Names(LineOf(output, "Windows: "));
            if (k == 0) {
                EXPECT_TRUE(Holds(open, windows[0].title)) << output;
            } else {
                EXPECT_FALSE(Holds(open, after)) << "the window that closed is still one of the program's: " << output;
            }
            EXPECT_GT(std::atoi(LineOf(output, "Program: ").c_str()), 2) << output;
            if (opens) {
                EXPECT_GT(std::atoi(LineOf(output, "Read " + windows[k].title + ": ").c_str()), 2) << output;
            }
            const std::string complaints = ToolkitComplaints();
            EXPECT_EQ(complaints.substr(std::min(reported.size(), complaints.size())), "")
                << "the toolkit complained while the client read the program";
            reported = complaints;
            if (k == windows.size()) break;

            // The window closed with no client connected, and destroyed.
            const std::string& title = windows[k].title;
            std::string window;
            ASSERT_TRUE(WaitFor([&] { return !(window = FindWindow("^" + title + "$")).empty(); }, kWithin))
                << "'" << title << "' is not showing";
            Press(window, "Escape");
            ASSERT_TRUE(Destroyed(title, kWithin)) << "'" << title << "' was not destroyed after Escape";
        }

        Press(MainWindow(), "ctrl+q");
        EXPECT_EQ(WaitExit(kWithin), 0);
    });
}

// A modal window disables its owner until it ends: while the Open file chooser
// that "<< Add" opened runs (a user's click opened it), the sample organizer
// takes no action. A client finds "<< Add" unavailable, and its action on it
// opens no second chooser inside the first one's loop; once the chooser has
// closed, "<< Add" is available again.
TEST_F(ProgramTest, AClientsActionOnTheOrganizerWhileItsChooserRunsOpensNoSecondChooser) {
    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        const std::string main = StartFirstRunSeen();
        ASSERT_FALSE(main.empty());
        const std::string title = FindDialogResource(IDD_SAMPLE_ORGANIZER)->caption;
        Press(main, "alt+s");
        std::string organizer;
        ASSERT_TRUE(WaitFor([&] { return !(organizer = FindWindow("^" + title + "$")).empty(); }, kWithin))
            << "the sample organizer did not open";
        const auto [output, clientSaid] = RunClient(root_, "accessible_client.py", " --owner '" + title + "'", 300);
        EXPECT_EQ(LineOf(output, "status "), "0") << "the client failed: " << clientSaid << "\n" << output;
        EXPECT_EQ(LineOf(output, "Add while the chooser runs: "), "unavailable")
            << "the organizer was not disabled while its chooser ran";
        EXPECT_EQ(LineOf(output, "Choosers after the action: "), "1")
            << "the client's action on '<< Add' opened a second chooser inside the first one's loop";
        EXPECT_EQ(LineOf(output, "Add after the chooser: "), "available");

        Press(organizer, "Escape");
        EXPECT_TRUE(WaitFor([&] { return FindWindow("^" + title + "$").empty(); }, kWithin));
        EXPECT_EQ(ToolkitComplaints(), "") << "the toolkit complained while the client acted on the organizer";
        Press(main, "ctrl+q");
        EXPECT_EQ(WaitExit(kWithin), 0);
    });
}

// The MIDI mapper left idle: an assistive client finds every sound list's
// entries without opening it, as with any drop-down list of the toolkit (the
// lists fill in the program's idle time once the dialog shows). The first
// list has the keyboard focus as the mapper opens, and the arrow keys change
// its entry while it keeps it: a client finds the list focused, named by its
// label and showing its new entry, and is told as Tab takes the focus from
// the list and Shift+Tab brings it back.
TEST_F(ProgramTest, AnAccessibilityClientReadsTheEntriesOfTheMappersClosedListsAndWhichHasTheFocus) {
    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        const std::string main = StartFirstRunSeen();
        ASSERT_FALSE(main.empty());
        const std::string title = FindDialogResource(IDD_MIDI_MAPPER)->caption;
        Press(main, "alt+m");
        std::string mapper;
        ASSERT_TRUE(WaitFor([&] { return !(mapper = FindWindow("^" + title + "$")).empty(); }, kWithin))
            << "the MIDI mapper did not open";
        const auto [output, clientSaid] = RunClient(root_, "accessible_client.py", " '" + title + "'", 300);
        EXPECT_EQ(LineOf(output, "status "), "0") << "the client could not read the mapper's lists: " << clientSaid
                                                  << "\n" << output;

        std::string sixteenFull;
        for (int c = 0; c < kMidiChannels; ++c) sixteenFull += (c ? "|" : "") + std::to_string(kSounds);
        EXPECT_EQ(LineOf(output, "Lists: "), sixteenFull)
            << "entries of each closed sound list, as the client read them";
        const std::string first = LineOf(output, "First list: ");
        EXPECT_EQ(first.substr(0, first.find('|')), "Use Program Change") << first;
        EXPECT_NE(first.find("|99 - "), std::string::npos) << "the last sound's entry is missing: " << first;

        Press(mapper, "Down Down Up");
        const std::vector<std::string> entries = Names(first);
        ASSERT_GT(entries.size(), 1u) << first;
        const std::string list = "combo box: Chn 1 = " + entries[1];  // by its label, showing its entry
        const auto [focus, focusSaid] = RunClient(root_, "accessible_client.py", " --focus '" + title + "'", 300);
        EXPECT_EQ(LineOf(focus, "status "), "0") << "the client could not follow the focus: " << focusSaid << "\n"
                                                 << focus;
        EXPECT_EQ(LineOf(focus, "Focused: "), list)
            << "the objects marked focused after Down Down Up in the first list";
        const std::string changes = LineOf(focus, "Focus changes: ");
        const size_t lost = changes.find("-" + list);
        EXPECT_NE(lost, std::string::npos) << "not told that Tab took the focus from the list: " << changes;
        EXPECT_NE(changes.find("+" + list, lost == std::string::npos ? 0 : lost), std::string::npos)
            << "not told that Shift+Tab gave the list the focus again: " << changes;

        Press(mapper, "Escape");
        EXPECT_TRUE(WaitFor([&] { return FindWindow("^" + title + "$").empty(); }, kWithin));
        EXPECT_EQ(ToolkitComplaints(), "") << "the toolkit complained while the client read the program";
        // The list's new entry is the song's: the program asks whether to save
        // it as it ends, and is told no.
        Press(main, "ctrl+q");
        std::string box;
        EXPECT_TRUE(WaitFor([&] { return !(box = FindWindow("^MorvelCanopy I$")).empty(); }, kWithin))
            << "no question whether to save the song's new sound";
        if (!box.empty()) Press(box, "alt+n");
        EXPECT_EQ(WaitExit(kWithin), 0);
    });
}
