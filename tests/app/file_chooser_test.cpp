// The real program's file choosers ended as quickly as a user's keys end
// them: a chooser whose name was just typed over and then escaped, the next
// chooser opened at once, and the program quit while ended choosers are
// still hidden, waiting to be destroyed. The toolkit acts on a change of a
// chooser's name field 150 ms later; none of this may end in its complaints,
// and the program exits cleanly.
#include "tests/app/program_fixture.h"

TEST_F(ProgramTest, ChoosersEndedAtOnceAndAQuitWhileTheyAreHiddenLeaveNoComplaint) {
    Start(fs::path(MC_SOURCE_DIR) / "songs");
    std::string main;
    ASSERT_FALSE((main = MainWindow()).empty());
    // The first start opens the help viewer; the keys come once it shows.
    ASSERT_TRUE(FirstRunHelpShown());
    // "Export song as wave file..." asks for a name in a chooser of its own.
    auto exportChooser = [&] {
        std::string chooser;
        if (ChooseFromMenu(main, "alt+f", "e"))
            WaitFor([&] { return !(chooser = FindWindow("^Save As$")).empty(); }, 10000);
        return chooser;
    };

    // The name typed over and escaped in one go, and the Open chooser opened
    // right after.
    std::string chooser = exportChooser();
    ASSERT_FALSE(chooser.empty()) << "no Save As chooser";
    Press(chooser, "x Escape");
    Press(main, "ctrl+o");
    ASSERT_TRUE(WaitFor([&] { return !(chooser = FindWindow("^Open$")).empty(); }, 10000)) << "no Open chooser";
    EXPECT_EQ(FindWindow("^Save As$"), "");
    Press(chooser, "Escape");
    ASSERT_TRUE(WaitFor([] { return FindWindow("^Open$").empty(); }, 10000));

    // Once more, and the program quit at once.
    chooser = exportChooser();
    ASSERT_FALSE(chooser.empty()) << "no Save As chooser the second time";
    Press(chooser, "x Escape");
    Press(main, "ctrl+q");
    EXPECT_EQ(WaitExit(10000), 0);
    EXPECT_EQ(ToolkitComplaints(), "");
}
