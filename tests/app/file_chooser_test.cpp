// The real program quit the moment a file chooser ended: the chooser, whose
// name was just typed over and then escaped, is still hidden, waiting to be
// destroyed, and the toolkit's callback on the changed name (150 ms after
// the change) has not come yet. No complaint of the toolkit, and a clean
// exit. (A chooser ended so and the next one opened at once is the
// windowed file dialog test's.)
#include "tests/app/program_fixture.h"

TEST_F(ProgramTest, AQuitWhileAnEndedChooserIsHiddenExitsCleanly) {
    // The first-start help already seen: no help viewer beside the chooser.
    fs::create_directories(Settings().parent_path());
    std::ofstream(Settings()) << "[Miscellaneous]\nFirst Run=0\n";
    Start(fs::path(MC_SOURCE_DIR) / "songs");
    std::string main;
    ASSERT_FALSE((main = MainWindow()).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the start-up ends

    // "Export song as wave file..." asks for a name: typed over and escaped in
    // one go, and the program quit at once.
    ASSERT_TRUE(ChooseFromMenu(main, "alt+f", "e"));
    std::string chooser;
    ASSERT_TRUE(WaitFor([&] { return !(chooser = FindWindow("^Save As$")).empty(); }, kWithin)) << "no Save As chooser";
    Press(chooser, "x Escape");
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(kWithin), 0);
    EXPECT_EQ(ToolkitComplaints(), "");
}
