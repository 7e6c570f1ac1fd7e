// The help viewer read by an assistive client, as a screen reader's user
// reads it: the real program's first start shows the welcome page, and a
// client on a private accessibility bus (tests/app/accessible_help.py) reads
// the page's headings and paragraphs, its link, the contents' entries and the
// name of every button; scrolls the page and is told what left the view;
// follows the link through its action and shows an entry's page through the
// entry's; reads the Index page (its entries' names and text without the
// blanks that indent them) and a search's results, each page's field and
// list named, no label of either said to label an object without a name
// (the index's count of entries beside its list); and finds every
// object it asks inside the window, told from the screen's corner and from
// the window's. The program answers every read and the toolkit complains of
// nothing meanwhile.
#include "tests/app/accessibility_bus.h"

#include "tests/app/display_stack.h"  // last: Xlib's macros

using namespace accessibility_clients;

namespace {

// A line of the client's output and what it must read, with the fault of
// the program it shows when it does not.
struct Expected {
    const char* label;
    std::string read;
    const char* fault;
};

// The welcome page, block by block, as the window shows it: its heading, its
// paragraphs and its numbered list, whose items read with their numbers.
constexpr char kWelcomeHeading[] = "heading 2: Getting started";
constexpr char kWelcomeSentence[] =
    "paragraph: Welcome to Morvel Canopy. This page opens once, the first time the program starts.";
constexpr char kFirstItemStart[] =
    "paragraph: 1. Choose your sound card and MIDI ports in Options, Preferences (Alt+P).";

// The book's contents (res/help/contents.hhc) under the book's title, as the
// window shows them: each entry after ">" for each level below the top, "+"
// where it can expand, "-" where it is expanded too; "*" marks the entry
// selected.
std::string Contents(const std::string& selected) {
    const std::pair<const char*, const char*> entries[] = {
        {"", "Morvel Canopy Help-"}, {">", "Contents-"},  {">>", "First run"},   {">>", "Effects"},
        {">>", "Sample organizer"},  {">>", "Sample splits"}, {">>", "Preferences"}, {">>", "MIDI mapper"},
        {">>", "MIDI controllers"}};
    std::string out;
    for (const auto& [level, entry] : entries) {
        const std::string name(entry);
        out += (out.empty() ? "" : "|") + std::string(level) + name + (name == selected ? "*" : "");
    }
    return out;
}

}  // namespace

TEST_F(ProgramTest, AnAccessibilityClientReadsTheHelpPageFollowsItsLinkAndReadsTheContentsAndEveryButton) {
    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        Start(fs::path(MC_SOURCE_DIR) / "songs");
        ASSERT_FALSE(MainWindow().empty());
        ASSERT_TRUE(FirstRunHelpShown());
        // Away from the screen's corner, where a place told from the window's
        // corner would equal the place on the screen.
        // The window is found again at each try: the one shown is the one moved.
        std::string help;
        WindowGeometry at;
        ASSERT_TRUE(WaitFor(
            [&] {
                help = FindWindow("^Morvel Canopy Help - Getting started$");
                if (help.empty()) return false;
                Shell("xdotool windowmove " + help + " 140 90 2>/dev/null");
                at = GeometryOf(help);
                return at.x == 140 && at.y == 90;
            },
            kWithin))
            << "the help window did not move: " << (help.empty() ? "not found" : help) << " at (" << at.x << ", "
            << at.y << "); the windows shown, top first:\n" << display_stack::DescribeShown();
        const auto [output, said] =
            RunClient(root_, "accessible_help.py", " 'Morvel Canopy Help - Getting started'", 300);
        EXPECT_EQ(LineOf(output, "status "), "0") << "the client could not read the help viewer: " << said << "\n"
                                                  << output;

        const std::vector<std::string> blocks = Names(LineOf(output, "Blocks: "));
        ASSERT_FALSE(blocks.empty()) << output;
        EXPECT_EQ(blocks[0], kWelcomeHeading) << "the page's first block is not its heading, at level 2";
        EXPECT_TRUE(Holds(blocks, kWelcomeSentence)) << "the welcome sentence is not a paragraph of the page:\n"
                                                      << LineOf(output, "Blocks: ");
        EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(),
                                [](const std::string& b) { return b.rfind(kFirstItemStart, 0) == 0; }))
            << "the list's first item does not read with its number:\n"
            << LineOf(output, "Blocks: ");

        const std::vector<Expected> table{
            {"Units: ", "Welcome |Welcome to Morvel Canopy. |lines as shown|whole|inside",
             "the welcome paragraph's first word and sentence, its lines and their places"},
            {"Scrolled: ", "heading gone and told",
             "the page's heading after the page scrolled to its end, and the news of it"},
            {"Misplaced scrolled: ", "", "objects of the help window placed outside it, the page scrolled"},
            {"Links: ", "Back to the contents>contents.htm", "the page's link, read through its block's hypertext"},
            {"Contents: ", Contents("First run"), "the contents' entries as the welcome page shows"},
            {"Misplaced: ", "", "objects of the help window placed outside it"},
            {"After the link: ", "Morvel Canopy", "the page's heading after the link's action"},
            {"Headings after the link: ", "heading 2: Morvel Canopy|heading 3: Topics|heading 3: The menus",
             "the contents page's headings with their levels"},
            {"After the entry: ", "The effects", "the page's heading after the entry's action"},
            {"Contents after: ", Contents("Effects"), "the contents' entries after the entry's action"},
            {"After the selection: ", "Sample splits", "the page's heading after an entry's selection"},
            {"Misplaced after: ", "", "objects of the help window placed outside it, on the contents page"},
            {"Told: ", "document:load-complete", "the page's news that a new page has loaded"},
            {"Index: ", "Contents|Effects|First run|MIDI controllers|MIDI mapper|Preferences|Sample organizer|"
                        "Sample splits", "the index's entries, on the Index page"},
            {"Index text: ", "\"Contents\"|\"Effects\"|\"First run\"|\"MIDI controllers\"|\"MIDI mapper\"|"
                             "\"Preferences\"|\"Sample organizer\"|\"Sample splits\"",
             "the text of the index's entries, as the list shows it without the blanks that indent it"},
            {"Index field: ", "Index", "the name of the Index page's field"},
            {"Index list: ", "Index", "the name of the Index page's list"},
            {"Search field: ", "Search", "the name of the Search page's field"},
            {"Search list: ", "Search", "the name of the Search page's list of results"},
            {"Misplaced on the search page: ", "", "objects of the help window placed outside it, on the Search page"},
            {"Labels for unnamed on the index page: ", "",
             "labels of the help window said to label an object without a name, on the Index page"},
            {"Labels for unnamed on the search page: ", "",
             "labels of the help window said to label an object without a name, on the Search page"},
        };
        for (const Expected& e : table) EXPECT_EQ(LineOf(output, e.label), e.read) << e.fault << "\n" << output;

        // A search's results: the pages that hold the word.
        const std::vector<std::string> found = Names(LineOf(output, "Search: "));
        EXPECT_TRUE(Holds(found, "MIDI mapper") && Holds(found, "First run"))
            << "the search's results as the client read them: " << LineOf(output, "Search: ");

        // Every button named: the toolbar's tools and the bookmarks' buttons
        // by their tooltips.
        const std::vector<std::string> buttons = Names(LineOf(output, "Buttons: "));
        EXPECT_GE(buttons.size(), 13u) << LineOf(output, "Buttons: ");
        EXPECT_FALSE(Holds(buttons, "(unnamed)")) << "a button of the help window has no name: "
                                                  << LineOf(output, "Buttons: ");
        for (const char* tip : {"Go back", "Go forward", "Add current page to bookmarks",
                                "Remove current page from bookmarks"})
            EXPECT_TRUE(Holds(buttons, tip)) << "no button named '" << tip << "': " << LineOf(output, "Buttons: ");

        EXPECT_EQ(ToolkitComplaints(), "") << "the toolkit complained while the client read the help viewer";
        Press(MainWindow(), "ctrl+q");
        EXPECT_EQ(WaitExit(kWithin), 0);
    });
}
