// Help from the real program's dialogs, on its own virtual display and JACK
// server: each dialog with a Help button opens the help viewer at the
// dialog's page and answers beside it, the viewer answers beside the dialog
// (its search runs), both close, the main window's menus work on, and a quit
// ends the process and takes its JACK clients with it. A quit on a first
// start that lands while the first-run help is being built (typed while the
// program is held with its main window shown and the viewer not yet) ends
// the program without a complaint of the toolkit.
#include <numeric>
#include <set>

#include "data/sample_store.h"
#include "data/song_file.h"
#include "platform/window/resources.h"
#include "res/resource_ids.h"
#include "shared/samples.h"
#include "tests/app/program_fixture.h"
#include "tests/data/file_fixture.h"
#include "tests/live_audio/midi_peer.h"

#include <X11/Xlib.h>  // last: its macros (None, Status, ...) clash with other headers

namespace {

void Click(int x, int y) { Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); }

// Asks a window to close as a window manager's close box does (the virtual
// display has no window manager): the delete-window message of the window
// manager's protocol.
void CloseAsTheWindowManager(const std::string& window) {
    ASSERT_FALSE(window.empty()) << "no window to close";
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::stoul(window);
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, e.xclient.window, False, NoEventMask, &e);
    XCloseDisplay(display);  // sends what is queued
}

// The top-level windows the display shows, with their titles.
std::vector<std::pair<::Window, std::string>> ShownWindows(::Display* display) {
    std::vector<std::pair<::Window, std::string>> shown;
    ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        char* name = nullptr;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
            XFetchName(display, children[i], &name) && name != nullptr)
            shown.push_back({children[i], name});
        if (name != nullptr) XFree(name);
    }
    if (children != nullptr) XFree(children);
    return shown;
}

// Where a push button of a dialog's template is on the screen: the dialog's
// window holds the template's area, however the desktop's font scales it.
// Down, rows scale alike. Across, edges move right where controls need more
// while a push button keeps its own width: from its left edge, or from its
// right edge where that is a group box's (and so the buttons left of it on
// its row). The point a quarter of its width in from its left edge lies on
// one placed from the left; on one placed from the right, the point a tenth
// of its width in from its right edge, measured from the dialog's right edge
// (the room right of the box, scaled as the whole dialog, is at least what
// the layout gives it).
bool PointOnButton(const std::string& dialog, UINT templateId, const std::string& text, int& x, int& y) {
    const DialogResource* res = FindDialogResource(templateId);
    if (!res) return false;
    auto endsWithABox = [res](const ControlResource& b) {
        for (const ControlResource& o : res->controls)
            if (o.kind == ControlKind::GroupBox && o.x <= b.x && o.x + o.cx == b.x + b.cx) return true;
        return false;
    };
    const WindowGeometry g = GeometryOf(dialog);
    for (const ControlResource& c : res->controls)
        if (c.text == text) {
            bool fromRight = false;
            for (const ControlResource& b : res->controls)
                if ((b.kind == ControlKind::PushButton || b.kind == ControlKind::DefPushButton) && b.y == c.y &&
                    b.cy == c.cy && b.x >= c.x && endsWithABox(b))
                    fromRight = true;
            const int right = res->cx - (c.x + c.cx);
            x = fromRight ? g.x + g.width - (10 * right + c.cx) * g.width / (10 * res->cx)
                          : g.x + (4 * c.x + c.cx) * g.width / (4 * res->cx);
            y = g.y + (2 * c.y + c.cy) * g.height / (2 * res->cy);
            return g.width > 0;
        }
    return false;
}

// The help viewer's window showing the page of that title; empty when none
// shows it within ms.
std::string HelpShowing(const std::string& page, int ms = kWithin) {
    std::string window;
    WaitFor([&] { return !(window = FindWindow("^Morvel Canopy Help - " + page + "$")).empty(); }, ms);
    return window;
}

// The viewer's search page and its field, from the viewer's top left corner
// (the toolkit's own layout of the viewer at the display's font).
constexpr int kSearchTabX = 200, kSearchTabY = 60, kSearchFieldX = 125, kSearchFieldY = 103;
// The book's contents page mentions MIDI and comes first in the book: a
// search for it shows that page.
constexpr const char* kSearchedWord = "MIDI";
constexpr const char* kFirstHitPage = "Morvel Canopy Help";

class DialogHelpTest : public ProgramTest {
protected:
    // The clients on the program's server, but for the server's own and the
    // instrument's.
    std::set<std::string> Clients() const {
        std::set<std::string> clients;
        std::istringstream in(Shell("JACK_DEFAULT_SERVER=" + jack_.Name() + " jack_lsp 2>/dev/null"));
        for (std::string port; std::getline(in, port);) {
            const std::string client = port.substr(0, port.find(':'));
            if (client != "system" && client != "keys") clients.insert(client);
        }
        return clients;
    }
    // The default song with one short sample, which the sample split editor
    // needs (without a sample it opens the organizer instead), saved as name
    // in the work folder.
    fs::path SongWithASample(const std::string& name) {
        std::ifstream in(fs::path(MC_SOURCE_DIR) / "songs" / "_default_.mcs", std::ios::binary);
        const file_fixture::Bytes song((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(file_fixture::LoadSongBytes(song));
        SampleBlock block = SampleBlock::Allocate(1000);
        for (uint32_t i = 0; i < 1000; ++i) block.data()[i] = int16_t((i % 100) * 300 - 15000);
        EXPECT_TRUE(InstallSample(0, std::move(block), 0));
        g_sampleName[0] = "saw.wav";
        g_sampleRootKey[0] = 48;
        g_sampleCount = 1;
        const file_fixture::Bytes saved = file_fixture::SaveSongBytes();
        ReleaseAllSamples();
        const fs::path path = root_ / "work" / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()),
                                                     std::streamsize(saved.size()));
        return path;
    }
};

// How long a dialog may take to open. Each opens in a fraction of a second,
// the MIDI mapper with its 16 lists too (gui_tests' DialogOpeningTest holds it
// to Preferences' time): the rest is room for a sanitizer's build on a loaded
// 2-core machine.
constexpr int kOpening = kWithin;

// A dialog with a Help button: opened with keys on the main window, or with
// a button of the dialog so opened.
struct HelpfulDialog {
    const char* keys;
    UINT templateId;
    const char* page;     // the title of its help page
    UINT openerId = 0;    // the dialog whose button opens it, if any
    const char* opener = "";
};

}  // namespace

TEST_F(DialogHelpTest, HelpFromEachDialogLeavesBothUsableAndAQuitEndsTheProgram) {
    ASSERT_FALSE(jack_.Name().empty()) << "the test needs jackd";
    // An instrument on the program's server, for its MIDI ports to open on.
    ::setenv("JACK_DEFAULT_SERVER", jack_.Name().c_str(), 1);
    MidiPeer keys("keys");
    ::unsetenv("JACK_DEFAULT_SERVER");
    ASSERT_TRUE(keys.Running());
    const fs::path song = SongWithASample("sampled.mcs");
    Start(root_ / "work", {song.filename().string()});
    std::string main;
    ASSERT_TRUE(WaitFor([&] { return !(main = FindWindow("^MorvelCanopy I - sampled.mcs$")).empty(); }, kWithin));
    const std::set<std::string> clients = {"Morvel Canopy", "Morvel Canopy MIDI In", "Morvel Canopy MIDI Out"};
    std::set<std::string> seen;
    ASSERT_TRUE(WaitFor([&] { return (seen = Clients()) == clients; }, kWithin))
        << "the program's clients did not register; the server had: "
        << std::accumulate(seen.begin(), seen.end(), std::string(), [](std::string all, const std::string& c) {
               return all + "'" + c + "' ";
           });
    // The first start's help is open before the first dialog.
    ASSERT_FALSE(HelpShowing("Getting started", kWithin).empty());

    const HelpfulDialog dialogs[] = {
        {"alt+s", IDD_SAMPLE_ORGANIZER, "The sample organizer"},
        {"alt+l", IDD_SPLIT_EDITOR, "Sample splits"},
        {"alt+e", IDD_EFFECTS, "The effects"},
        {"alt+p", IDD_PREFERENCES, "Preferences"},
        {"alt+m", IDD_MIDI_MAPPER, "The MIDI mapper"},
        {"alt+m", IDD_MIDI_CONTROLLERS, "MIDI controllers", IDD_MIDI_MAPPER, "Controllers"},
    };
    int row = 0;
    for (const HelpfulDialog& d : dialogs) {
        const std::string title = "^" + FindDialogResource(d.templateId)->caption + "$";
        SCOPED_TRACE(title);
        std::string opener, dialog;
        Press(main, d.keys);
        int x = 0, y = 0;
        if (d.openerId) {
            const std::string openerTitle = "^" + FindDialogResource(d.openerId)->caption + "$";
            ASSERT_TRUE(WaitFor([&] { return !(opener = FindWindow(openerTitle)).empty(); }, kOpening));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // laid out and drawn
            ASSERT_TRUE(PointOnButton(opener, d.openerId, d.opener, x, y));
            Click(x, y);
        }
        ASSERT_TRUE(WaitFor([&] { return !(dialog = FindWindow(title)).empty(); }, kOpening))
            << "the dialog did not open: the main window did not take " << d.keys;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // laid out and drawn

        // Its Help button opens the viewer at its page.
        int helpX = 0, helpY = 0;
        ASSERT_TRUE(PointOnButton(dialog, d.templateId, "Help", helpX, helpY));
        Click(helpX, helpY);
        std::string help = HelpShowing(d.page);
        ASSERT_FALSE(help.empty()) << "the Help button did not show the dialog's help page";

        // The viewer answers beside the dialog: a search shows its first hit.
        const WindowGeometry viewer = GeometryOf(help);
        Click(viewer.x + kSearchTabX, viewer.y + kSearchTabY);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Click(viewer.x + kSearchFieldX, viewer.y + kSearchFieldY);
        Shell("xdotool windowfocus --sync " + help + " key --delay 30 ctrl+a type --delay 30 " + kSearchedWord);
        Shell("xdotool key Return");
        EXPECT_FALSE(HelpShowing(kFirstHitPage).empty()) << "the viewer's search did not run beside the dialog";

        // The dialog answers beside the viewer: its Help button shows its page
        // again, and Escape closes it. (The dialog is brought forward first,
        // as a window manager brings it when the user clicks any part of it.)
        Shell("xdotool windowraise " + dialog);
        Click(helpX, helpY);
        EXPECT_FALSE(HelpShowing(d.page).empty()) << "the dialog's Help button did nothing after the search";
        Press(dialog, "Escape");
        EXPECT_TRUE(WaitFor([&] { return FindWindow(title).empty(); }, kWithin)) << "Escape did not close the dialog";
        if (!opener.empty()) {
            Press(opener, "Escape");
            EXPECT_TRUE(WaitFor([&] { return FindWindow("^" + FindDialogResource(d.openerId)->caption + "$").empty(); },
                                kWithin));
        }
        // Every other dialog finds the viewer still open from the one before.
        if (row++ % 2 == 1) {
            // (A search that runs while the dialog's window goes can miss the
            // viewer: it is looked for again until found.)
            std::string viewerOpen;
            EXPECT_TRUE(WaitFor([&] { return !(viewerOpen = FindWindow("^Morvel Canopy Help - ")).empty(); }, kWithin))
                << "the viewer was not open after its dialog closed";
            if (!viewerOpen.empty()) CloseAsTheWindowManager(viewerOpen);
            EXPECT_TRUE(WaitFor([] { return FindWindow("^Morvel Canopy Help - ").empty(); }, kWithin))
                << "the viewer did not close";
        }
        if (HasFailure()) break;
    }

    // The main window's menus work on: File, Song information.
    ASSERT_TRUE(ChooseFromMenu(main, "alt+f", "i"));
    std::string info;
    EXPECT_TRUE(WaitFor([&] { return !(info = FindWindow("^MorvelCanopy I$")).empty(); }, kWithin))
        << "the menu's Song information did nothing";
    if (!info.empty()) {
        ASSERT_TRUE(Dismiss(info));
    }

    // A quit ends the process, and its clients leave the server.
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(kWithin), 0) << "the program is still running after a quit";
    EXPECT_TRUE(WaitFor([&] { return Clients().empty(); }, 5000)) << "the program's JACK clients stayed";
}

// On a first start the viewer is built while the main window comes up. A
// quit is made to land in that time: as soon as the display shows the main
// window and not yet the viewer, the main window is given the keyboard and
// ctrl+q typed; a start counts when the display still shows no viewer once
// the keys have reached the program, for then they wait in its input ahead
// of everything the viewer's showing brings, and the program takes the quit
// before it has shown, laid out or drawn the viewer. Such a quit ends the
// program cleanly (the fixture fails the test on any complaint of the
// toolkit), three starts that count; one whose viewer showed first is quit
// as well, and not counted.
TEST_F(DialogHelpTest, AQuitWhileTheFirstRunHelpIsBuiltEndsTheProgramWithoutAComplaint) {
    constexpr int kLanded = 3, kMostStarts = 15;
    ::Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto look = [display](::Window& main, bool& help) {
        main = 0;
        help = false;
        for (const auto& [window, title] : ShownWindows(display)) {
            if (title == "MorvelCanopy I - Untitled") main = window;
            if (title.rfind("Morvel Canopy Help - ", 0) == 0) help = true;
        }
    };
    int landed = 0, starts = 0;
    for (; starts < kMostStarts && landed < kLanded; ++starts) {
        SCOPED_TRACE("start " + std::to_string(starts + 1));
        fs::remove_all(root_ / "config");
        fs::create_directories(root_ / "config");
        Start(fs::path(MC_SOURCE_DIR) / "songs");
        ::Window main = 0;
        bool help = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWithin);
        while (main == 0 && !help && std::chrono::steady_clock::now() < until) {
            look(main, help);
            if (main == 0 && !help) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(main != 0 || help) << "the main window did not show";
        bool building = false;
        if (main != 0 && !help) {
            XSetInputFocus(display, main, RevertToParent, CurrentTime);
            XSync(display, False);
            Shell("xdotool key ctrl+q 2>/dev/null");
            ::Window shown = 0;
            look(shown, help);
            building = !help;
        } else {
            Press(FindWindow("^MorvelCanopy I - Untitled$"), "ctrl+q");
        }
        landed += building ? 1 : 0;
        EXPECT_EQ(WaitExit(kWithin), 0) << (building ? "quit while the help was being built" : "quit after the help showed");
        EXPECT_EQ(ToolkitComplaints(), "");
        if (HasFailure()) break;
    }
    XCloseDisplay(display);
    EXPECT_EQ(landed, kLanded) << "in " << starts << " starts the quit landed while the help was being built "
                               << landed << " times";
}

// A viewer opened from a dialog closes whenever the user asks, the dialog
// still open (the toolkit drops a frame's close while a dialog runs
// modally): by the window manager's close, Escape and Ctrl+W, as a desktop's
// help viewer does. The dialog answers on: its Help opens the viewer again,
// and Escape closes it.
TEST_F(DialogHelpTest, AViewerOpenedFromADialogClosesWhileTheDialogStaysOpen) {
    fs::create_directories(Settings().parent_path());
    std::ofstream(Settings()) << "[Miscellaneous]\nFirst Run=0\n";
    Start(fs::path(MC_SOURCE_DIR) / "songs");
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty());
    const std::string title = "^" + FindDialogResource(IDD_PREFERENCES)->caption + "$";
    Press(main, "alt+p");
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = FindWindow(title)).empty(); }, kOpening)) << "Preferences did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // laid out and drawn
    int helpX = 0, helpY = 0;
    ASSERT_TRUE(PointOnButton(dialog, IDD_PREFERENCES, "Help", helpX, helpY));

    const struct {
        const char* how;
        std::function<void(const std::string& viewer)> close;
    } closes[] = {
        {"the window manager's close", [](const std::string& viewer) { CloseAsTheWindowManager(viewer); }},
        {"Escape", [&](const std::string& viewer) { Press(viewer, "Escape"); }},
        {"Ctrl+W", [&](const std::string& viewer) { Press(viewer, "ctrl+w"); }},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.how);
        Click(helpX, helpY);
        const std::string viewer = HelpShowing("Preferences");
        ASSERT_FALSE(viewer.empty()) << "the dialog's Help button did not show its page";
        c.close(viewer);
        EXPECT_TRUE(WaitFor([] { return FindWindow("^Morvel Canopy Help - ").empty(); }, kWithin))
            << "the viewer did not close while its dialog is open";
        // (A search of the display while the viewer's window goes may find
        // nothing at all: the dialog is looked for again.)
        EXPECT_TRUE(WaitFor([&] { return FindWindow(title) == dialog; }, 5000)) << "the dialog closed with the viewer";
        if (HasFailure()) break;
    }
    Press(dialog, "Escape");
    EXPECT_TRUE(WaitFor([&] { return FindWindow(title).empty(); }, kWithin)) << "Escape did not close the dialog";
}
