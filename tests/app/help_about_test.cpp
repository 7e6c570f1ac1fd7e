// The real program's Help menu on its own virtual display: the help viewer
// opens on a first start and from Help Contents without a complaint of the
// toolkit, and the About box's credits scroll up on screen.
#include "tests/app/program_fixture.h"

namespace {

// The About box: the visible window without a title and of the picture's size.
// Its screen position, or false.
bool FindAboutBox(int& x, int& y) {
    std::istringstream ids(Shell("xdotool search --onlyvisible --name '^$' 2>/dev/null"));
    std::string id;
    while (std::getline(ids, id)) {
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
// which the box moves its credits strip up by one row per tick of its timer.
constexpr int kCreditsX = 32, kCreditsY = 64, kCreditsW = 230, kCreditsH = 224;
constexpr int kCreditsRowsPerTick = 1;

// What the credits' window shows, read twice alike (a picture read while the
// box draws a tick could hold part of each); empty when it never held still.
ScreenShot StillCredits(int boxX, int boxY) {
    ScreenShot last = ReadScreenRegion(boxX + kCreditsX, boxY + kCreditsY, kCreditsW, kCreditsH);
    for (int tries = 0; tries < 50; ++tries) {
        ScreenShot again = ReadScreenRegion(boxX + kCreditsX, boxY + kCreditsY, kCreditsW, kCreditsH);
        if (again.width > 0 && again.rgb == last.rgb) return again;
        last = std::move(again);
    }
    return {};
}

// How many rows `later` shows the picture `earlier` moved up by: the least d
// from 1 to half the height for which every row r of `later` above its last d
// rows is row r + d of `earlier`; -1 for none. (Beyond half the height the
// rows compared would be too few to tell, a few empty rows alike.)
int RowsMovedUp(const ScreenShot& earlier, const ScreenShot& later) {
    const int w = earlier.width, h = earlier.height;
    for (int d = 1; d <= h / 2; ++d) {
        bool same = true;
        for (int r = 0; same && r + d < h; ++r)
            same = std::equal(later.rgb.begin() + std::ptrdiff_t(r) * w, later.rgb.begin() + std::ptrdiff_t(r + 1) * w,
                              earlier.rgb.begin() + std::ptrdiff_t(r + d) * w);
        if (same) return d;
    }
    return -1;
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
    ASSERT_EQ(WaitExit(10000), 0);
    EXPECT_EQ(ToolkitComplaints(), "") << "first start with the help viewer";

    Start(songs);
    ASSERT_FALSE((main = MainWindow()).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(FindWindow("^Morvel Canopy Help"), "") << "the help opened on a second start";
    EXPECT_EQ(ToolkitComplaints(), "") << "second start";
    ASSERT_TRUE(ChooseFromMenu(main, "alt+h", "Return"));  // Help Contents
    EXPECT_TRUE(WaitFor([] { return !FindWindow("^Morvel Canopy Help - Morvel Canopy Help$").empty(); }, 20000))
        << "Help Contents shows no rendered contents page";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(10000), 0);
    EXPECT_EQ(ToolkitComplaints(), "") << "Help Contents";
}

// Help > About: the credits scroll up through their window at (32, 64) of the
// box, as the screen shows it: each new picture of the window is the one
// before moved up by a whole number of ticks' rows, by one tick's rows when
// it is read soon enough, and the picture above it stays; a click closes
// the box.
TEST_F(ProgramTest, TheAboutBoxsCreditsMoveOnScreen) {
    ASSERT_NE(std::getenv("MC_XVFB_FBDIR"), nullptr) << "run through scripts/xvfb-test.sh";
    Start(fs::path(MC_SOURCE_DIR) / "songs");
    std::string main;
    ASSERT_FALSE((main = MainWindow()).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(FirstRunHelpShown());
    ASSERT_TRUE(ChooseFromMenu(main, "alt+h", "Up Return"));  // the menu's last command: About
    int x = 0, y = 0;
    ASSERT_TRUE(WaitFor([&] { return FindAboutBox(x, y); }, 10000)) << "no About box";
    // The pointer, which the virtual display draws into its picture, out of
    // the way in the display's corner.
    Shell("xdotool mousemove 1279 1023");
    // The strip's first 224 rows are empty: its text rises into the window
    // after about two seconds, and fills a third of it after three.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const ScreenShot first = ReadScreen();
    ASSERT_GE(first.width, x + 300) << "no frame buffer to read";

    // Pictures of the window, each taken as soon as it changed: five, or up
    // to twenty until one was read soon enough to show a single tick's move
    // (a loaded machine may hold the reader off for several ticks at a time;
    // twenty moves stay well inside the strip, before it starts again).
    ScreenShot shown;
    for (int polls = 0; shown.width == 0 && polls < 2000; ++polls) shown = StillCredits(x, y);
    ASSERT_GT(shown.width, 0) << "the credits never held still";
    std::vector<int> moved;
    auto oneTick = [&] { return std::find(moved.begin(), moved.end(), kCreditsRowsPerTick) != moved.end(); };
    for (int polls = 0; (moved.size() < 5 || (!oneTick() && moved.size() < 20)) && polls < 2000; ++polls) {
        ScreenShot next = StillCredits(x, y);
        if (next.width == 0 || next.rgb == shown.rgb) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        moved.push_back(RowsMovedUp(shown, next));
        shown = std::move(next);
    }
    ASSERT_GE(moved.size(), 5u) << "the credits stood still";
    std::string told;  // -1: the picture did not move up
    for (int rows : moved) told += " " + std::to_string(rows);
    SCOPED_TRACE("rows moved up:" + told);
    for (int rows : moved) EXPECT_TRUE(rows > 0 && rows % kCreditsRowsPerTick == 0);
    EXPECT_TRUE(oneTick()) << "no picture moved up by one tick's " << kCreditsRowsPerTick << " rows";
    const ScreenShot second = ReadScreen();
    EXPECT_EQ(ChangedPixels(first, second, x, y, 300, kCreditsY), 0) << "the picture above the credits changed";

    Shell("xdotool mousemove " + std::to_string(x + 150) + " " + std::to_string(y + 20) + " click 1");
    EXPECT_TRUE(WaitFor([&] { return !FindAboutBox(x, y); }, 5000)) << "a click did not close the About box";
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(10000), 0);
}
