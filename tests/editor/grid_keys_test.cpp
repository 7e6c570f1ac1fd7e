// The grid's cursor, page and selection keys, Tab, Home and End, the selection
// keys, Esc, Space and the pattern dump; and the view's common beginning: the
// Shift + digit mutes in both focuses.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/editor/key_fixture.h"
#include "tests/run_id.h"
#include "host/audio_device.h"

namespace {

// GridKeysTest adds to KeyTest snapshots of the selection and cursor globals as structs with a
// defaulted ==, so one EXPECT_EQ compares all bounds or all cursor fields at once.
class GridKeysTest : public KeyTest {
protected:
    // Parts and steps are half-open: each track has three parts (command A, command B, note), so
    // part = 3 × track + kind, and {0, 96, 0, 64} is all 32 tracks over 64 steps.
    struct Selection {
        uint32_t firstPart, lastPart, firstStep, lastStep;
        bool operator==(const Selection&) const = default;
    };
    static Selection Sel() { return {g_selFirstPart, g_selLastPart, g_selFirstStep, g_selLastStep}; }
    // Seven columns per track: 0 is command A, 1–2 value A, 3 command B, 4–5 value B, 6 the note.
    // The cursor's track is firstTrack + column / 7, so column 48 is the note of firstTrack + 6.
    struct Cursor {
        uint32_t firstTrack, column, step;
        bool operator==(const Cursor&) const = default;
    };
    static Cursor Cur() { return {g_firstTrack, g_cursorColumn, g_editStep}; }
};

TEST_F(GridKeysTest, ShiftDigitsMuteInBothFocuses) {
    for (uint8_t focus : {0, 1}) {
        SCOPED_TRACE(focus ? "grid" : "order list");
        // Each focus gets a fresh SetUp and a matching TearDown, so the second pass starts from
        // the same state as the first.
        SetUp();
        g_patternFocus = focus;
        PlaceCursor(0, 1, 0);
        // A command A at the cursor row lets value A take a digit. Cell(0, 0, 1, 0) staying zero
        // therefore shows that the shifted '5' was never typed into the grid.
        Cell(0, 0, 0, 0) = 0x50;
        EXPECT_FALSE(Press('5', kShift));  // no default handling
        // Shift with digits 1–8 toggles bus[digit - 1], so '5' toggles index 4, and '9' toggles
        // the master word.
        EXPECT_EQ(g_volumeOverrides.bus[4], 1u);
        EXPECT_EQ(view.panelUpdates, 1);
        EXPECT_EQ(view.marks, std::vector<bool>{true});  // the song keeps its mutes
        Press('9', kShift);
        EXPECT_EQ(g_volumeOverrides.master, 1u);
        Press('5', kShift);
        EXPECT_EQ(g_volumeOverrides.bus[4], 0u);
        // Nothing else saw the keys.
        EXPECT_EQ(Cell(0, 0, 1, 0), 0);
        EXPECT_EQ(g_songOrder[0], 0);
        EXPECT_EQ(view.gridShows + view.listShows, 0);
        // Without Shift, '5' asks for default handling and leaves the mute as it was.
        EXPECT_TRUE(Press('5'));
        EXPECT_EQ(g_volumeOverrides.bus[4], 0u);
        TearDown();
    }
}

// The song file keeps the mutes of the eight buses but not the master's: only
// a bus mute marks the song, on and off, in either focus.
TEST_F(GridKeysTest, OnlyTheBusMutesMarkTheSong) {
    // Each case gives a key, the override word it must toggle, and whether the toggle marks the
    // song.
    const struct {
        UINT key;
        Relaxed<uint32_t>& word;
        bool marks;
    } cases[] = {{'1', g_volumeOverrides.bus[0], true},
                 {'8', g_volumeOverrides.bus[7], true},
                 {'9', g_volumeOverrides.master, false}};
    for (uint8_t focus : {0, 1})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(focus ? "grid, key " : "order list, key ") + char(c.key));
            SetUp();
            g_patternFocus = focus;
            Press(c.key, kShift);
            EXPECT_EQ(c.word, 1u);
            Press(c.key, kShift);
            EXPECT_EQ(c.word, 0u);
            // The panel is updated on every toggle, for bus and master alike: two presses give two
            // updates.
            EXPECT_EQ(view.panelUpdates, 2);
            // A bus toggle sends a modified mark of true both when muting and when unmuting, so a
            // bus gives two true entries and the master gives none.
            EXPECT_EQ(view.marks, std::vector<bool>(c.marks ? 2 : 0, true));
            TearDown();
        }
}

// Each case sets the tracks in use, the cursor and the held modifiers, presses one key, then
// checks where the cursor lands and how often the grid is redrawn. Example "Right at column 48
// scrolls": column 48 under first track 3 is the note of track 9. Right moves to command A of
// track 10, and with first track 4 that is column 42. Page keys move by g_cursorRow (7) and clamp
// to steps 0..63.
TEST_F(GridKeysTest, HorizontalMoves) {
    const struct {
        const char* name;
        uint32_t tracks;  // in use
        Cursor from;
        UINT key;
        int held;
        uint8_t commands;  // plane 0 of every track at the cursor row
        Cursor to;
        int redraws;
    } cases[] = {
        {"Right on the last track in use", 8, {1, 48, 0}, VK_RIGHT, 0, 0, {1, 48, 0}, 0},
        {"Tab on the last track in use", 8, {1, 48, 0}, VK_TAB, 0, 0, {1, 48, 0}, 0},
        {"Right on its command still moves", 8, {1, 42, 0}, VK_RIGHT, 0, 0, {1, 45, 0}, 1},
        {"Right on an empty command A", 32, {0, 0, 0}, VK_RIGHT, 0, 0, {0, 3, 0}, 1},
        {"Right on a command A", 32, {0, 0, 0}, VK_RIGHT, 0, 0x50, {0, 1, 0}, 1},
        {"Right at column 48 scrolls", 32, {3, 48, 0}, VK_RIGHT, 0, 0, {4, 42, 0}, 1},
        {"Right on track 31 stays", 32, {25, 48, 0}, VK_RIGHT, 0, 0, {25, 48, 0}, 0},
        {"Left from the note onto command B", 32, {0, 13, 0}, VK_LEFT, 0, 0, {0, 10, 0}, 1},
        {"Left from the note onto value B", 32, {0, 13, 0}, VK_LEFT, 0, 0x05, {0, 12, 0}, 1},
        {"Left at column 0, track 0", 32, {0, 0, 0}, VK_LEFT, 0, 0, {0, 0, 0}, 1},
        {"Left at column 0 scrolls", 32, {3, 0, 0}, VK_LEFT, 0, 0, {2, 6, 0}, 1},
        {"Left from command A", 32, {0, 7, 0}, VK_LEFT, 0, 0, {0, 6, 0}, 1},
        {"Tab to the note column", 32, {0, 8, 0}, VK_TAB, 0, 0, {0, 13, 0}, 1},
        {"Tab to the next note column", 32, {0, 13, 0}, VK_TAB, 0, 0, {0, 20, 0}, 1},
        {"Tab at column 48 scrolls", 32, {2, 48, 0}, VK_TAB, 0, 0, {3, 48, 0}, 1},
        {"Shift+Tab", 32, {2, 9, 0}, VK_TAB, kShift, 0, {2, 6, 0}, 1},
        {"Shift+Tab at the first column scrolls", 32, {2, 2, 0}, VK_TAB, kShift, 0, {1, 6, 0}, 1},
        {"Home", 32, {2, 9, 30}, VK_HOME, 0, 0, {2, 13, 0}, 1},
        {"Shift+Home", 32, {2, 9, 30}, VK_HOME, kShift, 0, {0, 0, 0}, 1},
        {"End", 32, {2, 9, 30}, VK_END, 0, 0, {2, 13, 63}, 1},
        {"Shift+End, 1 track", 1, {2, 9, 30}, VK_END, kShift, 0, {0, 6, 63}, 1},
        {"Shift+End, 4 tracks", 4, {2, 9, 30}, VK_END, kShift, 0, {0, 27, 63}, 1},
        {"Shift+End, 8 tracks", 8, {2, 9, 30}, VK_END, kShift, 0, {1, 48, 63}, 1},
        {"Shift+End, 16 tracks", 16, {2, 9, 30}, VK_END, kShift, 0, {9, 48, 63}, 1},
        {"Shift+End, 24 tracks", 24, {2, 9, 30}, VK_END, kShift, 0, {17, 48, 63}, 1},
        {"Shift+End, 32 tracks", 32, {2, 9, 30}, VK_END, kShift, 0, {25, 48, 63}, 1},
        {"Ctrl+Page Up", 32, {2, 9, 30}, VK_PRIOR, kCtrl, 0, {2, 13, 0}, 1},
        {"Ctrl+Page Down", 32, {2, 9, 30}, VK_NEXT, kCtrl, 0, {2, 13, 63}, 1},
        {"Page Down", 32, {0, 6, 30}, VK_NEXT, 0, 0, {0, 6, 37}, 1},
        {"Page Down at the end", 32, {0, 6, 60}, VK_NEXT, 0, 0, {0, 6, 63}, 1},
        {"Page Up at the start", 32, {0, 6, 3}, VK_PRIOR, 0, 0, {0, 6, 0}, 1},
        {"Up at step 0", 32, {0, 6, 0}, VK_UP, 0, 0, {0, 6, 0}, 1},
        {"Down at the last step", 32, {0, 6, 63}, VK_DOWN, 0, 0, {0, 6, 63}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        g_tracksInUse = c.tracks;
        // Each track's command byte at the cursor row gets the case's value. 0x50 fills only
        // command A and 0x05 only command B, which decides whether Left and Right stop on the
        // value digits or skip them.
        for (uint32_t t = 0; t < 32; ++t) Cell(0, t, 0, c.from.step) = c.commands;
        g_firstTrack = c.from.firstTrack;
        g_cursorColumn = c.from.column;
        g_editStep = c.from.step;
        // Extending is on before the key, as in the middle of a Shift selection. The cases check
        // only the cursor and the redraws.
        g_selExtending = 1;
        Press(c.key, c.held);
        EXPECT_EQ(Cur(), c.to);
        EXPECT_EQ(view.gridShows, c.redraws);
        TearDown();
    }
}

// The page size follows g_cursorRow. With row 9, Page Down from step 0 lands on step 9, and Page
// Up returns to 0.
TEST_F(GridKeysTest, PageKeysMoveByTheCursorRow) {
    for (int32_t row : {7, 9}) {
        SetUp();
        g_cursorRow = row;
        PlaceCursor(0, 6, 0);
        Press(VK_NEXT);
        EXPECT_EQ(g_editStep, uint32_t(row));
        Press(VK_PRIOR);
        EXPECT_EQ(g_editStep, 0u);
        TearDown();
    }
}

// The selection runs from the anchor to the cursor, half-open, so the cursor's own row is not
// included. Example: Shift+Down twice from step 4 leaves the cursor on 6 and selects steps [4, 6).
// A vertical start on the note column anchors at the track's first part and takes all three parts,
// e.g. track 2 gives parts [6, 9).
TEST_F(GridKeysTest, KeyboardSelection) {
    const struct {
        const char* name;
        uint32_t track, sub, step;
        std::vector<UINT> keys;  // all with Shift
        Selection sel;
        uint32_t anchorPart, anchorStep;
    } cases[] = {
        {"Shift+Down twice from step 4", 2, 1, 4, {VK_DOWN, VK_DOWN}, {6, 7, 4, 6}, 6, 4},
        {"Shift+Down on the note column", 2, 6, 4, {VK_DOWN}, {6, 9, 4, 5}, 6, 4},
        {"Shift+Down on command B", 2, 3, 4, {VK_DOWN}, {7, 8, 4, 5}, 7, 4},
        {"Shift+Up", 2, 6, 4, {VK_UP, VK_UP}, {6, 9, 2, 4}, 6, 4},
        {"Shift+Up then Down past the anchor", 2, 6, 4, {VK_UP, VK_DOWN, VK_DOWN}, {6, 9, 4, 5}, 6, 4},
        {"Shift+Right from the note column", 2, 6, 4, {VK_RIGHT}, {8, 9, 4, 5}, 8, 4},
        {"Shift+Right twice", 2, 6, 4, {VK_RIGHT, VK_RIGHT}, {8, 10, 4, 5}, 8, 4},
        {"Shift+Left from command A", 2, 0, 4, {VK_LEFT}, {5, 6, 4, 5}, 6, 4},
        {"Shift+Left twice", 2, 0, 4, {VK_LEFT, VK_LEFT}, {4, 6, 4, 5}, 6, 4},
        {"Shift+Left to column 0", 0, 6, 4, {VK_LEFT, VK_LEFT, VK_LEFT}, {0, 2, 4, 5}, 2, 4},
        {"Shift+Page Down", 0, 6, 0, {VK_NEXT}, {0, 3, 0, 7}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        PlaceCursor(c.track, c.sub, c.step);
        PressAll(c.keys, kShift);
        EXPECT_EQ(Sel(), c.sel);
        EXPECT_EQ(g_selAnchorPart, c.anchorPart);
        EXPECT_EQ(g_selAnchorStep, c.anchorStep);
        // Extending stays on through the whole script, and the selection belongs to pattern 0, the
        // pattern at order position 0.
        EXPECT_EQ(g_selExtending, 1u);
        EXPECT_EQ(g_selPattern, 0u);
        TearDown();
    }
}

// Two presses stop the cursor at step 63 with steps [61, 63) selected. The next press adds the
// bottom row by raising the end to 64, and any further press leaves it there.
TEST_F(GridKeysTest, ShiftDownAtTheBottomTakesTheBottomRowOnTheNextPress) {
    PlaceCursor(0, 6, 61);
    Press(VK_DOWN, kShift);
    Press(VK_DOWN, kShift);
    EXPECT_EQ(g_editStep, 63u);
    EXPECT_EQ(Sel(), (Selection{0, 3, 61, 63}));
    Press(VK_DOWN, kShift);
    EXPECT_EQ(Sel(), (Selection{0, 3, 61, 64}));
    Press(VK_DOWN, kShift);
    EXPECT_EQ(Sel(), (Selection{0, 3, 61, 64}));
}

// The unshifted Down ends extending and moves the cursor to 6 while the old selection stays. The
// next Shift+Down anchors afresh at 6 and gives [6, 7).
TEST_F(GridKeysTest, AKeyWithoutShiftEndsTheExtendingAndKeepsTheSelection) {
    PlaceCursor(0, 6, 4);
    Press(VK_DOWN, kShift);
    Press(VK_DOWN);
    EXPECT_EQ(g_selExtending, 0u);
    EXPECT_EQ(Sel(), (Selection{0, 3, 4, 5}));
    Press(VK_DOWN, kShift);  // a new start
    EXPECT_EQ(Sel(), (Selection{0, 3, 6, 7}));
}

// F5 selects the whole pattern at order position 0 (pattern 3), and F6 selects the cursor's track
// 4, parts [12, 15). F7 zeroes every bound and the pattern. Each of the three keys redraws the
// grid once.
TEST_F(GridKeysTest, SelectionKeys) {
    Pattern(3);
    g_songOrder[0] = 3;
    PlaceCursor(4, 2, 9);
    g_selExtending = 1;
    Press(VK_F1 + 4);
    EXPECT_EQ(Sel(), (Selection{0, 96, 0, 64}));
    EXPECT_EQ(g_selPattern, 3u);
    Press(VK_F1 + 5);
    EXPECT_EQ(Sel(), (Selection{12, 15, 0, 64}));
    EXPECT_EQ(g_selExtending, 1u);
    Press(VK_F1 + 6);
    EXPECT_EQ(Sel(), (Selection{0, 0, 0, 0}));
    EXPECT_EQ(g_selPattern, 0u);
    EXPECT_EQ(view.gridShows, 3);
}

// 'A' on value B's tens digit changes nothing, while on the note column it makes one undoable
// edit. Esc then hands focus to the order list, moves the cursor home, empties the undo ring and
// shows the list.
TEST_F(GridKeysTest, EscGivesTheFocusToTheOrderListAndEmptiesTheUndoRing) {
    PlaceCursor(9, 4, 20);
    Press('A');
    ASSERT_EQ(g_patternUndoCount, 0u + 0);  // on a value column: nothing
    PlaceCursor(9, 6, 20);
    Press('A');
    ASSERT_EQ(g_patternUndoCount, 1u);
    Press(VK_ESCAPE);
    EXPECT_EQ(g_patternFocus, 0u);
    EXPECT_EQ(Cur(), (Cursor{0, 0, 0}));
    EXPECT_EQ(g_patternUndoCount, 0u);
    EXPECT_EQ(view.listShows, 1);
}

// With the device open and the grid focused, Space asks the engine to start and turns pattern
// looping on. While playing it asks for a stop, and from the order list it starts without looping.
TEST_F(GridKeysTest, SpaceTogglesTheTransportAndLoopsThePattern) {
    g_deviceOpen = 1;
    g_orderTop = 0;
    g_orderCursor = 0;
    Press(VK_SPACE);
    EXPECT_EQ(g_engineReset, kResetStart);
    EXPECT_EQ(g_loopPattern, 1u);
    EXPECT_EQ(view.topBarUpdates, 1);
    g_songPlaying = 1;
    Press(VK_SPACE);
    EXPECT_EQ(g_engineReset, kResetStop);
    g_songPlaying = 0;
    g_patternFocus = 0;
    Press(VK_SPACE);
    EXPECT_EQ(g_loopPattern, 0u);
    // The device flag and the reset request are put back so that later tests start with neither
    // set.
    g_deviceOpen = 0;
    g_engineReset = 0;
}

// The dump file holds 128 bytes per step (32 tracks × 4 planes), capped at 6144 bytes. So 16 steps
// give 2048 bytes, while 48, 64 and 128 steps all give 6144 (48 rows).
TEST_F(GridKeysTest, PatternDumpNeverReadsPastThePattern) {
    const auto dir = std::filesystem::temp_directory_path() / RunName("dump");
    std::filesystem::create_directories(dir);
    const auto path = (dir / kPatternDumpFile).string();
    auto dump = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    const struct {
        uint32_t length;
        size_t bytes;
    } cases[] = {{16, 2048}, {48, 6144}, {64, 6144}, {128, 6144}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        g_patternLength = c.length;
        ResetSong();
        // One nonzero byte means the comparison below checks real content and not only zeros.
        Pattern(0)[5] = 0x37;
        WritePatternDump(path);
        const auto bytes = dump();
        ASSERT_EQ(bytes.size(), c.bytes);
        // The file must match the start of pattern 0's buffer byte for byte.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), g_patterns[0].load()));
    }
    g_songOrder[0] = kOrderEnd;
    WritePatternDump(path);
    // With order position 0 at the song end there is no pattern to dump, and the file reads back
    // empty.
    EXPECT_TRUE(dump().empty());
    WritePatternDump((dir / "missing" / kPatternDumpFile).string());  // skipped silently
    std::filesystem::remove_all(dir);
    // The pattern length is a global, so it goes back to 64 steps for the tests that follow.
    g_patternLength = 64;
}

}  // namespace
