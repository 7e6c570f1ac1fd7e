// The real program's Help menu on its own virtual display: the help viewer
// opens on a first start (in front of the main window) and from Help
// Contents without a complaint of the toolkit, and the About box's credits
// scroll up on screen.
#include <cstring>

#include "tests/app/program_fixture.h"

#include "platform/window/gdi.h"
#include "res/resource_ids.h"

#include "tests/app/display_stack.h"  // last: Xlib's macros

namespace {

// The About box: the visible window without a title and of the picture's size.
// Its screen position, or false.
bool FindAboutBox(int& x, int& y) {
    for (const std::string& id : window_search::Search({"^$", true})) {
        const WindowGeometry g = GeometryOf(id);
        if (g.width == 300 && g.height == 300) {
            x = g.x;
            y = g.y;
            return true;
        }
    }
    return false;
}

// The credits' window in the About box: 230 x 224 pixels at (32, 64), through
// which the box moves its credits strip (230 x 1120) up by one row per tick of
// its 40 ms timer, from offset 0 when it opens.
constexpr int kCreditsX = 32, kCreditsY = 64, kCreditsW = 230, kCreditsH = 224;
constexpr int kTickMs = 40;

// What the credits' window shows now.
ScreenShot Credits(int boxX, int boxY) {
    return ReadScreenRegion(boxX + kCreditsX, boxY + kCreditsY, kCreditsW, kCreditsH);
}

// The credits strip as the program's resources hold it.
struct Strip {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

Strip CreditsStrip() {
    Strip s;
    CBitmap b;
    if (!b.LoadBitmap(IDB_CREDITS)) return s;
    s.width = b.Width();
    s.height = b.Height();
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) s.rgb.push_back(b.GetPixelRgb(x, y));
    return s;
}

// The offsets (first strip row at the window's top) whose window of the
// strip is the picture; none when it is no such window.
std::vector<int> OffsetsShown(const Strip& strip, const ScreenShot& shown) {
    std::vector<int> offsets;
    if (shown.width != strip.width) return offsets;
    const size_t rowPixels = size_t(strip.width);
    for (int p = 0; p + shown.height <= strip.height; ++p) {
        bool same = true;
        for (int r = 0; same && r < shown.height; ++r)
            same = std::equal(shown.rgb.begin() + std::ptrdiff_t(size_t(r) * rowPixels),
                              shown.rgb.begin() + std::ptrdiff_t(size_t(r + 1) * rowPixels),
                              strip.rgb.begin() + std::ptrdiff_t(size_t(p + r) * rowPixels));
        if (same) offsets.push_back(p);
    }
    return offsets;
}

}  // namespace

// A first start opens the viewer at the first-run page, rendered (its title is
// the page's own); a second start opens none, and Help Contents opens it. None
// of this prints a warning or critical message of the toolkit.
TEST_F(ProgramTest, StartsAndTheHelpViewerPrintNoToolkitComplaints) {
    const fs::path songs = fs::path(MC_SOURCE_DIR) / "songs";
    Start(songs);
    std::string main;
    ASSERT_FALSE((main = MainWindow()).empty());
    EXPECT_TRUE(FirstRunHelpShown()) << "the first-run page is not showing as a rendered page";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press(main, "ctrl+q");
    ASSERT_EQ(WaitExit(kWithin), 0);
    EXPECT_EQ(ToolkitComplaints(), "") << "first start with the help viewer";

    Start(songs);
    ASSERT_FALSE((main = MainWindow()).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(FindWindow("^Morvel Canopy Help"), "") << "the help opened on a second start";
    EXPECT_EQ(ToolkitComplaints(), "") << "second start";
    ASSERT_TRUE(ChooseFromMenu(main, "alt+h", "Return"));  // Help Contents
    EXPECT_TRUE(WaitFor([] { return !FindWindow("^Morvel Canopy Help - Morvel Canopy Help$").empty(); }, kWithin))
        << "Help Contents shows no rendered contents page";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(kWithin), 0);
    EXPECT_EQ(ToolkitComplaints(), "") << "Help Contents";
}

// A first start greets the user with the help viewer in front of the main
// window, as a help window started on its own would be: above it in the
// display's stacking order once it shows, and still so once the start-up has
// run its last steps (nothing of the start brings the main window over it
// within five seconds), and whole on the screen.
TEST_F(ProgramTest, TheFirstRunHelpOpensInFrontOfTheMainWindow) {
    Start(fs::path(MC_SOURCE_DIR) / "songs");
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(FirstRunHelpShown());
    std::string help;
    // Each look finds both windows again by their titles, so that it judges
    // the windows on the display now: 1 when the help lies above the main
    // window, 0 when below, -1 when either was not found shown at that
    // instant (which judges nothing). What it saw is kept for the message.
    std::string seen;
    using display_stack::StackingPlace;
    auto look = [&] {
        help = FindWindow("^Morvel Canopy Help - Getting started$");
        const std::string now = MainWindow(0);
        const int h = StackingPlace(help), m = StackingPlace(now);
        seen = "the help " + (help.empty() ? "not found" : help + " at place " + std::to_string(h)) +
               ", the main window " + (now.empty() ? "not found" : now + " at place " + std::to_string(m)) +
               " (top first)\n" + display_stack::DescribeShown();
        return h < 0 || m < 0 ? -1 : h < m ? 1 : 0;
    };
    EXPECT_FALSE(WaitFor([&] { return look() == 0; }, 5000)) << "the main window came in front of the first-run help: "
                                                             << seen;
    int last = -1;
    EXPECT_TRUE(WaitFor([&] { return (last = look()) >= 0; }, 5000)) << "the help or the main window went: " << seen;
    EXPECT_EQ(last, 1) << "the first-run help is not in front of the main window: " << seen;
    const WindowGeometry g = GeometryOf(help);
    int screenCx = 0, screenCy = 0;
    ASSERT_TRUE(display_stack::ScreenSize(screenCx, screenCy)) << "the display cannot be opened";
    EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.width <= screenCx && g.y + g.height <= screenCy)
        << "the help is not whole on the screen: " << g.width << " x " << g.height << " at (" << g.x << ", " << g.y
        << ")";
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(kWithin), 0);
}

// Help > About: the credits scroll up through their window at (32, 64) of the
// box, as the screen shows it: each picture of the window is the credits
// strip seen from some row, each new one from a row further down, and never
// from further down than the box's ticks can have brought it (a tick comes
// 40 ms after the one before at the soonest, the first 40 ms after the box
// opened, which was after the menu command was given); the picture above the
// window stays, and a click closes the box. (That every tick the box handles
// moves the strip by one row is checked in the box's own test, where the
// ticks can be counted.)
TEST_F(ProgramTest, TheAboutBoxsCreditsMoveOnScreen) {
    ASSERT_NE(std::getenv("MC_XVFB_FBDIR"), nullptr) << "run through scripts/xvfb-test.sh";
    const Strip strip = CreditsStrip();
    ASSERT_EQ(strip.width, kCreditsW) << "no credits strip among the resources";
    Start(fs::path(MC_SOURCE_DIR) / "songs");
    std::string main;
    ASSERT_FALSE((main = MainWindow()).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(FirstRunHelpShown());
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(ChooseFromMenu(main, "alt+h", "Up Return"));  // the menu's last command: About
    int x = 0, y = 0;
    ASSERT_TRUE(WaitFor([&] { return FindAboutBox(x, y); }, kWithin)) << "no About box";
    // The pointer, which the virtual display draws into its picture, out of
    // the way in the display's corner.
    Shell("xdotool mousemove 1279 1023");

    // The strip's top rows are empty, and so is the window once the ticks
    // begin, until the text rises into it: the pictures are taken from the
    // first that shows text, each as soon as it changed. A picture read while
    // the box draws a tick holds part of each and shows no one window of the
    // strip: it is passed over. The strip comes round again after its last
    // window; where a busy machine let it do so before six pictures were
    // taken (the strip's empty top or a row above the last one in the
    // window), they are taken again on the new round.
    struct Seen {
        std::vector<int> offsets;
        long long msSinceAsked;
    };
    std::vector<Seen> seen;
    ScreenShot shown, first;  // first: the whole screen once the text shows
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (seen.size() < 6 && std::chrono::steady_clock::now() < giveUp) {
        ScreenShot next = Credits(x, y);
        const auto now = std::chrono::steady_clock::now();
        if (next.width == 0 || next.rgb == shown.rgb) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        shown = std::move(next);
        std::vector<int> offsets = OffsetsShown(strip, shown);
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - asked).count();
        if (offsets.empty()) {
            // The box's own picture before the text, or one drawn while it
            // was read. One that stays once the text showed is no window of
            // the strip: kept, to fail below.
            if (seen.empty() || Credits(x, y).rgb != shown.rgb) continue;
            seen.push_back({offsets, ms});
            break;
        }
        const bool text = offsets.size() == 1 && offsets.front() > 0;
        if (!seen.empty() && (!text || offsets.front() <= seen.back().offsets.front())) seen.clear();  // round again
        if (!text) continue;  // the strip's empty top
        if (seen.empty()) first = ReadScreen();
        seen.push_back({offsets, ms});
    }
    ASSERT_FALSE(seen.empty()) << "the credits window never showed the strip's text";
    ASSERT_GE(first.width, x + 300) << "no frame buffer to read";
    ASSERT_TRUE(seen.size() == 6u || seen.back().offsets.empty()) << "the credits stood still";
    std::string told;
    for (const Seen& s : seen)
        told += " [" + (s.offsets.empty() ? std::string("none") : std::to_string(s.offsets.front())) + " at " +
                std::to_string(s.msSinceAsked) + " ms]";
    SCOPED_TRACE("strip rows at the window's top, by time since the command:" + told);
    int last = -1;
    for (const Seen& s : seen) {
        ASSERT_EQ(s.offsets.size(), 1u) << "a picture that is not one window of the credits strip";
        const int p = s.offsets.front();
        EXPECT_GT(p, last) << "the credits did not move up";
        // Rows 0 to p have been at the top: p + 1 ticks.
        EXPECT_LE((p + 1) * kTickMs, s.msSinceAsked) << "the credits ran ahead of the box's timer";
        last = p;
    }
    const ScreenShot second = ReadScreen();
    EXPECT_EQ(ChangedPixels(first, second, x, y, 300, kCreditsY), 0) << "the picture above the credits changed";

    Shell("xdotool mousemove " + std::to_string(x + 150) + " " + std::to_string(y + 20) + " click 1");
    EXPECT_TRUE(WaitFor([&] { return !FindAboutBox(x, y); }, 5000)) << "a click did not close the About box";
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(kWithin), 0);
}
