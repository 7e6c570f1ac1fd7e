// The real program plays its default song on the JACK dummy server from the
// File menu's "Play / Stop", opened by keyboard (the command has no
// accelerator): the LED readout of song position and row and the pattern grid's
// play row move on screen, and stand still while stopped.
#include "tests/app/program_fixture.h"

namespace {

constexpr ViewArea kGrid{0, 194, 630, 194 + 172};

}  // namespace

TEST_F(ProgramTest, PlayStopFromTheFileMenuMovesTheReadoutAndThePlayRow) {
    ASSERT_FALSE(jack_.Name().empty()) << "the test needs jackd";
    ASSERT_NE(std::getenv("MC_XVFB_FBDIR"), nullptr) << "run through scripts/xvfb-test.sh";
    // The first start's help seen already: it would open in front of the
    // main window and hide the readout and the grid.
    fs::create_directories(Settings().parent_path());
    std::ofstream(Settings()) << "[Miscellaneous]\nFirst Run=0\n";
    Start(fs::path(MC_SOURCE_DIR) / "songs");
    std::string main;
    ASSERT_FALSE((main = MainWindow()).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const WindowGeometry frame = GeometryOf(main);
    ASSERT_GE(frame.height, kViewHeight) << "frame " << frame.width << "x" << frame.height;
    const std::pair<int, int> view = ViewOrigin(main);
    const int viewX = view.first;

    // Stopped: nothing moves.
    ScreenShot before = ReadScreen();
    ASSERT_GT(before.width, viewX + 632) << "no frame buffer to read";
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ScreenShot still = ReadScreen();
    EXPECT_EQ(ChangedPixels(before, still, view, kLedReadout), 0);
    EXPECT_EQ(ChangedPixels(before, still, view, kGrid), 0);

    // File menu, fifth row: "Play / Stop". A busy machine (or the thread
    // checker) can hold the program off the processor for a second or more:
    // each move is waited for, up to a minute.
    ASSERT_TRUE(ChooseFromMenu(main, "alt+f", "Down Down Down Down Return"));
    ScreenShot playing;
    EXPECT_TRUE(WaitFor(
        [&] {
            playing = ReadScreen();
            return ChangedPixels(still, playing, view, kGrid) > 0;
        },
        kWithin))
        << "the grid did not show the play row";
    ScreenShot later;
    bool readoutMoved = false, rowMoved = false;
    WaitFor(
        [&] {
            later = ReadScreen();
            readoutMoved = readoutMoved || ChangedPixels(playing, later, view, kLedReadout) > 0;
            rowMoved = rowMoved || ChangedPixels(playing, later, view, kGrid) > 0;
            return readoutMoved && rowMoved;
        },
        kWithin);
    EXPECT_TRUE(readoutMoved) << "the readout stood still";
    EXPECT_TRUE(rowMoved) << "the play row stood still";

    // Play / Stop again stops it: once the stop shows, two pictures 600 ms
    // apart read the same.
    ASSERT_TRUE(ChooseFromMenu(main, "alt+f", "Down Down Down Down Return"));
    ScreenShot stopped = ReadScreen();
    EXPECT_TRUE(WaitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            ScreenShot now = ReadScreen();
            const bool still = ChangedPixels(stopped, now, view, kLedReadout) == 0;
            stopped = std::move(now);
            return still;
        },
        kWithin))
        << "the readout still moved after Play / Stop";

    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(kWithin), 0);
}
