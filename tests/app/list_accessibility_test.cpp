// The program's list views as a screen reader reads them, through an
// assistive client on a private accessibility bus (tests/app/accessible_lists.py):
// the sample organizer's rows by sample name with the song's samples, after
// one is loaded, after one is replaced and after one is removed; its column
// headers; the row clicked selected and focused, and the client told so; the
// rows that show as the list scrolls; the split editor's two lists; every
// list, up-down, slider and field of the dialogs named by the label or group
// box before it, at the number shown. And the places of what a client
// reads: in the open help (its hidden tabs among it), in Select command
// scrolled and in the organizer scrolled, nothing lies outside its window and
// nothing showing is without a place, and the toolkit complains of nothing.
#include <fstream>
#include <map>

#include "data/sample_store.h"
#include "data/song_file.h"
#include "host/midi_controllers.h"
#include "shared/samples.h"
#include "tests/app/accessibility_bus.h"
#include "tests/data/file_fixture.h"
#include "ui/select_command_dlg.h"

using namespace accessibility_clients;

namespace {

class ListAccessibilityTest : public ProgramTest {
protected:
    // The default song with `count` short samples named sample01.wav,
    // sample02.wav, ..., saved as `name` in the work folder.
    fs::path SongWithSamples(const std::string& name, uint32_t count) {
        std::ifstream in(fs::path(MC_SOURCE_DIR) / "songs" / "_default_.mcs", std::ios::binary);
        const file_fixture::Bytes song((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(file_fixture::LoadSongBytes(song));
        for (uint32_t s = 0; s < count; ++s) {
            SampleBlock block = SampleBlock::Allocate(1000 * (s + 1));
            for (uint32_t i = 0; i < 1000 * (s + 1); ++i) block.data()[i] = int16_t((i % 100) * 300 - 15000);
            EXPECT_TRUE(InstallSample(s, std::move(block), 0));
            g_sampleName[s] = SampleName(s);
            g_sampleRootKey[s] = 48;
            g_sampleCount = s + 1;
        }
        const file_fixture::Bytes saved = file_fixture::SaveSongBytes();
        ReleaseAllSamples();
        const fs::path path = root_ / "work" / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
        return path;
    }
    static std::string SampleName(uint32_t s) {
        return std::string("sample") + (s + 1 < 10 ? "0" : "") + std::to_string(s + 1) + ".wav";
    }
    // A short wave file in the work folder.
    fs::path Wave(const std::string& name) {
        file_fixture::WaveParams w;
        for (int i = 0; i < 2000; ++i) w.values.push_back(int16_t((i % 50) * 600 - 15000));
        const file_fixture::Bytes bytes = file_fixture::WaveBytes(w);
        const fs::path path = root_ / "work" / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Starts the program with the song, the first start's help seen; the
    // main window once it shows.
    std::string StartWith(const fs::path& song) {
        fs::create_directories(Settings().parent_path());
        std::ofstream(Settings()) << "[Miscellaneous]\nFirst Run=0\n";
        Start(song.parent_path(), {song.filename().string()});
        std::string main;
        WaitFor([&] { return !(main = FindWindow("^MorvelCanopy I - " + song.filename().string() + "$")).empty(); },
                kWithin);
        return main;
    }
    // Opens a dialog with keys on the main window; its window once it shows.
    std::string Open(const std::string& main, const std::string& keys, const std::string& title) {
        Press(main, keys);
        std::string dialog;
        WaitFor([&] { return !(dialog = FindWindow("^" + title + "$")).empty(); }, kWithin);
        return dialog;
    }
};

// The first cell of each row of a line "Label: a, b|c, d" (a|c).
std::vector<std::string> FirstCells(const std::string& rows) {
    std::vector<std::string> first;
    for (const std::string& row : Names(rows)) first.push_back(row.substr(0, row.find(", ")));
    return first;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : "|") + n;
    return out;
}

constexpr uint32_t kSamples = 24;  // more than the organizer's list shows at once
// How long a key that opens a dialog is given before it is pressed again,
// where its first press may be taken by the window it was pressed on.
constexpr int kEachTry = 4000;

}  // namespace

TEST_F(ListAccessibilityTest, TheOrganizersRowsReadBySampleNameAfterALoadAReplaceAndARemoval) {
    const fs::path song = SongWithSamples("sampled.mcs", kSamples);
    const fs::path added = Wave("added.wav");
    const fs::path replacement = Wave("replacement.wav");
    std::vector<std::string> names;
    for (uint32_t s = 0; s < kSamples; ++s) names.push_back(SampleName(s));

    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        const std::string main = StartWith(song);
        ASSERT_FALSE(main.empty());
        const std::string title = FindDialogResource(IDD_SAMPLE_ORGANIZER)->caption;
        const std::string organizer = Open(main, "alt+s", title);
        ASSERT_FALSE(organizer.empty()) << "the sample organizer did not open";
        const auto [output, clientSaid] =
            RunClient(root_, "accessible_lists.py",
                      " organizer '" + title + "' '" + added.string() + "' '" + replacement.string() + "'", 300);
        EXPECT_EQ(LineOf(output, "status "), "0") << "the client could not read the organizer: " << clientSaid << "\n"
                                                  << output;

        EXPECT_EQ(LineOf(output, "Headers: "), "File name|Size|Root key|Loopback") << "the table's column headers";
        EXPECT_EQ(LineOf(output, "Header children: "), "File name|Size|Root key|Loopback")
            << "the column headers among the table's children";
        // After the load: every sample by name, in the song's order, each
        // row with its four cells (the root key as the list shows it).
        const std::string rows = LineOf(output, "Rows: ");
        EXPECT_EQ(Joined(FirstCells(rows)), Joined(names)) << rows;
        EXPECT_EQ(Names(rows).empty() ? "" : Names(rows)[0], names[0] + ", 1k, C-4, 0")
            << "the first row's cells (name, size, root key, loopback)";

        // A sample loaded: a row more, last.
        names.push_back(added.filename().string());
        EXPECT_EQ(LineOf(output, "Rows after load: "), Joined(names));

        // The rows that show: from the first, not all (the list scrolls).
        const std::vector<std::string> showing = Names(LineOf(output, "Showing: "));
        EXPECT_GE(showing.size(), 3u) << output;
        EXPECT_LT(showing.size(), size_t(kSamples)) << "rows out of view said to be showing: " << output;
        EXPECT_TRUE(!showing.empty() && showing.front() == names.front()) << output;

        // The row clicked where the client said it was: selected, and
        // focused, as the list has the keyboard focus.
        EXPECT_EQ(LineOf(output, "Selected: "), names[2]) << "the rows marked selected after the click on the third";
        EXPECT_EQ(LineOf(output, "Focused: "), names[2]) << "the rows marked focused after the click on the third";
        EXPECT_EQ(LineOf(output, "Selection: "), names[2]) << "the table's selected rows";
        const std::vector<std::string> news = Names(LineOf(output, "Focus news: "));
        EXPECT_TRUE(Holds(news, "+table cell: " + names[2]))
            << "the client was not told that the row clicked has the focus: " << LineOf(output, "Focus news: ");

        // End scrolls the list to its last row, Home back to its first.
        const std::vector<std::string> atEnd = Names(LineOf(output, "Showing after End: "));
        EXPECT_TRUE(!atEnd.empty() && atEnd.back() == names.back()) << "the last row not showing after End: " << output;
        EXPECT_FALSE(Holds(atEnd, names.front())) << "the first row still said to show after End: " << output;
        EXPECT_EQ(LineOf(output, "Focused after End: "), names.back());
        EXPECT_EQ(LineOf(output, "Misplaced after End: "), "")
            << "objects of the organizer outside it, or showing without a place, with its list scrolled";
        const std::vector<std::string> atHome = Names(LineOf(output, "Showing after Home: "));
        EXPECT_TRUE(!atHome.empty() && atHome.front() == names.front()) << output;
        EXPECT_FALSE(Holds(atHome, names.back())) << output;

        // The first sample replaced, then the second removed.
        std::vector<std::string> replaced = names;
        replaced[0] = replacement.filename().string();
        EXPECT_EQ(LineOf(output, "Rows after replace: "), Joined(replaced));
        replaced.erase(replaced.begin() + 1);
        EXPECT_EQ(LineOf(output, "Rows after removal: "), Joined(replaced));
        EXPECT_EQ(LineOf(output, "Children after removal: "), std::to_string((kSamples + 1 - 1 + 1) * 4))
            << "the table's children: its headers and the cells of its rows";
        EXPECT_EQ(LineOf(output, "Selected after removal: "), "") << "no row stays selected after a removal";

        EXPECT_EQ(ToolkitComplaints(), "") << "the toolkit complained while the client read the organizer";
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    });
}

TEST_F(ListAccessibilityTest, BothListsOfTheSplitEditorReadWithTheirHeadersAndRows) {
    const fs::path song = SongWithSamples("sampled.mcs", 2);
    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        const std::string main = StartWith(song);
        ASSERT_FALSE(main.empty());
        const std::string title = FindDialogResource(IDD_SPLIT_EDITOR)->caption;
        const std::string editor = Open(main, "alt+l", title);
        ASSERT_FALSE(editor.empty()) << "the split editor did not open";
        const auto [output, clientSaid] = RunClient(root_, "accessible_lists.py", " splits '" + title + "'", 300);
        EXPECT_EQ(LineOf(output, "status "), "0") << "the client could not read the split editor: " << clientSaid
                                                  << "\n" << output;
        EXPECT_EQ(LineOf(output, "Headers 1: "), "Note|Sample|Transpose") << output;
        EXPECT_EQ(LineOf(output, "Headers 2: "), "Sample|Size") << output;
        EXPECT_EQ(Joined(FirstCells(LineOf(output, "Rows 2: "))), SampleName(0) + "|" + SampleName(1)) << output;
        EXPECT_EQ(ToolkitComplaints(), "") << "the toolkit complained while the client read the split editor";
        // The lists read go with their dialog, and the program ends cleanly
        // (under the leak checker, with nothing of theirs left).
        Press(editor, "Escape");
        EXPECT_TRUE(WaitFor([&] { return FindWindow("^" + title + "$").empty(); }, kWithin));
        Press(main, "ctrl+q");
        EXPECT_EQ(WaitExit(kWithin), 0);
    });
}

// Every up-down, slider, field, list, drop-down list, check box and radio
// button of the dialogs that have them, as a screen reader reads them as each
// dialog opens (tests/app/accessible_up_downs.py): each is named by the label
// or group box before it, as the dialog shows it ("Split #1", "Delay 1
// step(s)", the knobs' names; Select command's list by the label above it),
// and each up-down and slider reads the number that its field or label
// shows, as its value and as its text (the split editor's "Split #1" at
// position 0, its transpose 0 in the slider's middle, from -36 to 36); each
// check box and radio button is named by its own text, and no label beside
// it labels it; the effects' three type lists are told apart by their unit,
// and the mapper's voices by their row and column; Select command's rows
// read without the blank each starts with on the screen; and no label of a
// dialog is said to label an object without a name.
TEST_F(ListAccessibilityTest, EveryUpDownSliderFieldAndListReadsNamedByItsLabelAtTheNumberItShows) {
    const fs::path song = SongWithSamples("sampled.mcs", 2);
    // The effects: each unit's type list, told apart by its unit, and three
    // sliders, unused in the default song; the connection's two choices and
    // its amount.
    std::string effects;
    for (int u = 1; u <= 3; ++u) {
        effects += "drop-down \"Fx " + std::to_string(u) + " Type\"|";
        for (int s = 0; s < 3; ++s) effects += R"(slider "not used" = 0 in 0..1|)";
    }
    effects += R"(radio button "Paralell"|radio button "Serial"|slider "Amount:" = 0 in 0..40)";
    // The mapper's channels: the voices of each, channel 1's 8 by default,
    // named by the row and the column ("Poly"), apart from the row's sound
    // list.
    std::string mapper;
    for (int n = 1; n <= 16; ++n) {
        const std::string row = "Chn " + std::to_string(n), list = "\"" + row + "\"", poly = "\"" + row + " Poly\"";
        const std::string voices = n == 1 ? "8" : "0";
        mapper += (n > 1 ? "|" : "") + ("drop-down " + list + "|field " + poly + " \"" + voices + "\"|up-down " +
                                       poly + " = " + voices + " \"" + voices + "\"");
    }
    // Select command's rows, without the blank each starts with on the
    // screen (a tab shows as a blank).
    std::string commands;
    for (const char* row : kCommandListTexts) {
        std::string read(row);
        for (char& c : read) c = c == '\t' ? ' ' : c;
        commands += (commands.empty() ? "" : "|") + read.substr(read.find_first_not_of(' '));
    }
    // The MIDI controllers: each knob's controller number, by the knob's
    // name, and the usage's two choices.
    std::string controllers;
    for (const char* knob : g_customControllerNames)
        controllers += "field \"" + std::string(knob) + "\" \"0\"|up-down \"" + knob + "\" = 0 \"0\"|";
    controllers += R"-(radio button "Use factory defaults for all knobs (recommended)"|)-"
                   R"-(radio button "Use custom controller set")-";
    const struct {
        const char* keys;  // pressed on the main window
        UINT dialog;
        std::string reads;
        const char* again = "";  // the last key, pressed again until the dialog shows
        UINT from = 0;           // the dialog the keys open, whose button opens this one
        const char* button = "";
        std::string rows = "";   // "Rows NAME: " and the rows of the list NAME, where given
    } cases[] = {
        {"alt+l", IDD_SPLIT_EDITOR,
         R"(up-down "Split #1" = 1 "1"|list "Keyboard layout"|list "Samples stored in memory"|)"
         R"(slider "Transpose" = 0 in -36..36|check box "Auto")"},
        {"ctrl+n", IDD_NEW_SONG,
         R"(field "Initial sequencer tempo" "120"|up-down "Initial sequencer tempo" = 120 "120"|)"
         R"(radio button "16 steps"|radio button "32 steps"|radio button "64 steps"|radio button "128 steps"|)"
         R"(radio button "24 steps"|radio button "48 steps"|radio button "96 steps")"},
        {"ctrl+i", IDD_SONG_INFO,
         R"(field "Title" "Untitled"|field "Composed/arranged by" "N/A"|)"
         R"(field "Comments, copyright/legal notes" "N/A"|check box "Show this screen on song open")"},
        {"alt+e", IDD_EFFECTS, effects},
        {"alt+s", IDD_SAMPLE_ORGANIZER,
         R"(list "Samples stored in memory"|slider "Loopback point" = 0 in 0..500000)"},
        {"alt+m", IDD_MIDI_MAPPER, mapper},
        {"alt+m", IDD_MIDI_CONTROLLERS, controllers, "", IDD_MIDI_MAPPER, "Controllers"},
        // Return on the pattern's command column.
        {"shift+Home Return", IDD_SELECT_COMMAND, R"(list "Available commands")", "Return", 0, "",
         "Rows Available commands: " + commands},
    };
    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        const std::string main = StartWith(song);
        ASSERT_FALSE(main.empty());
        for (const auto& c : cases) {
            const std::string title = FindDialogResource(c.dialog)->caption;
            const std::string from = c.from ? FindDialogResource(c.from)->caption : "";
            std::string opener, dialog;
            if (c.from) {
                opener = Open(main, c.keys, from);
                ASSERT_FALSE(opener.empty()) << from << " did not open";
                const auto [pressed, pressSaid] =
                    RunClient(root_, "accessible_up_downs.py", " press '" + from + "' '" + c.button + "'", 300);
                EXPECT_EQ(LineOf(pressed, "status "), "0") << "the client could not press " << c.button << ": "
                                                           << pressSaid;
                WaitFor([&] { return !(dialog = FindWindow("^" + title + "$")).empty(); }, kWithin);
            } else {
                if (!*c.again) {
                    dialog = Open(main, c.keys, title);
                } else {
                    // The key's first press after a move of the cursor may be
                    // taken by the main window's own keyboard handling: the
                    // keys before it, then it pressed until the dialog shows,
                    // looked for a few seconds after each press and as long in
                    // all as any dialog is given.
                    const std::string keys(c.keys);
                    Press(main, keys.substr(0, keys.rfind(' ')));
                    for (int waited = 0; waited < kWithin && dialog.empty(); waited += kEachTry) {
                        Press(main, c.again);
                        WaitFor([&] { return !(dialog = FindWindow("^" + title + "$")).empty(); }, kEachTry);
                    }
                }
            }
            ASSERT_FALSE(dialog.empty()) << title << " did not open";
            const auto [output, said] = RunClient(root_, "accessible_up_downs.py", " controls '" + title + "'", 300);
            EXPECT_EQ(LineOf(output, "status "), "0") << "the client could not read " << title << ": " << said << "\n"
                                                      << output;
            EXPECT_EQ(LineOf(output, "Controls: "), c.reads)
                << "the up-downs, sliders, fields, lists, drop-down lists, check boxes and radio buttons of " << title
                << " as a screen reader reads them (name, value, text; \"labelled by\": a label beside a check box"
                   " or radio button labels it)";
            if (!c.rows.empty()) {
                const std::string label = c.rows.substr(0, c.rows.find(": ") + 2);
                EXPECT_EQ(label + LineOf(output, label), c.rows) << "the rows of the list as a screen reader reads them";
            }
            EXPECT_EQ(LineOf(output, "Labels for unnamed: "), "")
                << "labels of " << title << " said to label an object without a name";
            Press(dialog, "Escape");
            EXPECT_TRUE(WaitFor([&] { return FindWindow("^" + title + "$").empty(); }, kWithin)) << title;
            if (!opener.empty()) {
                Press(opener, "Escape");
                EXPECT_TRUE(WaitFor([&] { return FindWindow("^" + from + "$").empty(); }, kWithin)) << from;
            }
        }
        EXPECT_EQ(ToolkitComplaints(), "") << "the toolkit complained while the client read the dialogs";
        Press(main, "ctrl+q");
        EXPECT_EQ(WaitExit(kWithin), 0);
    });
}

// The help viewer open on its contents, with its Index and Search tabs
// hidden behind Contents, and Select command scrolled to its last row: read
// whole with every object's place, nothing lies outside its window, nothing
// showing is without a place, and the toolkit complains of nothing.
TEST_F(ListAccessibilityTest, PlacesReadInTheOpenHelpAndInSelectCommandScrolledLieInTheirWindows) {
    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        const std::string main = StartFirstRunSeen();
        ASSERT_FALSE(main.empty());

        const std::string help = "Morvel Canopy Help - Morvel Canopy Help";
        ASSERT_TRUE(ChooseFromMenu(main, "alt+h", "Return"));  // Help Contents
        ASSERT_TRUE(WaitFor([&] { return !FindWindow("^" + help + "$").empty(); }, kWithin)) << "no help viewer";
        const auto [helpRead, helpSaid] = RunClient(root_, "accessible_lists.py", " places '" + help + "'", 300);
        EXPECT_EQ(LineOf(helpRead, "status "), "0") << "the client could not read the help: " << helpSaid << "\n"
                                                    << helpRead;
        EXPECT_EQ(LineOf(helpRead, "Misplaced in " + help + ": "), "") << "objects of the help outside its window";
        Press(FindWindow("^" + help + "$"), "Escape");
        ASSERT_TRUE(WaitFor([&] { return FindWindow("^" + help + "$").empty(); }, kWithin));

        // Return on the pattern's command column: Select command.
        const std::string title = FindDialogResource(IDD_SELECT_COMMAND)->caption;
        std::string dialog;
        Press(main, "shift+Home");
        // The key's first press after the cursor's move may be taken by the
        // main window's own keyboard handling: pressed until the dialog shows.
        for (int tries = 0; tries < 5 && dialog.empty(); ++tries) {
            Press(main, "Return");
            WaitFor([&] { return !(dialog = FindWindow("^" + title + "$")).empty(); }, kEachTry);
        }
        ASSERT_FALSE(dialog.empty()) << "Select command did not open";
        Press(dialog, "End");
        const auto [read, said] = RunClient(root_, "accessible_lists.py", " places '" + title + "'", 300);
        EXPECT_EQ(LineOf(read, "status "), "0") << "the client could not read Select command: " << said << "\n" << read;
        EXPECT_EQ(LineOf(read, "Misplaced in " + title + ": "), "")
            << "objects of Select command outside it, or showing without a place, scrolled to its last row";

        EXPECT_EQ(ToolkitComplaints(), "") << "the toolkit complained while the client read the windows";
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    });
}

// Preferences as a screen reader reads it (tests/app/accessible_up_downs.py):
// its drop-down lists named by their labels, its check boxes by their own
// text with no label beside them labelling them ("Test signal" was labelled
// by the play-ahead time beside it), and the response-time slider in
// milliseconds, as the dialog's play-ahead time shows it, on every device of
// the list (a waveOut-style device's slider read its buffer's frames, a
// DirectSound-style one's the number of its latency): chosen, each device's
// slider reads the time shown, in the range its kind shows (23 to 250 ms, 2
// to 250 ms), and a client's 100 moves it to where the dialog shows 100 ms.
TEST_F(ListAccessibilityTest, PreferencesReadItsChoicesByTheirTextAndItsResponseTimeInMillisecondsOnEveryDevice) {
    const fs::path song = SongWithSamples("sampled.mcs", 1);
    WithBridgeOnAPrivateBus(root_ / "bus", [&] {
        const std::string main = StartWith(song);
        ASSERT_FALSE(main.empty());
        const std::string title = FindDialogResource(IDD_PREFERENCES)->caption;
        const std::string dialog = Open(main, "alt+p", title);
        ASSERT_FALSE(dialog.empty()) << title << " did not open";

        const auto [output, said] = RunClient(root_, "accessible_up_downs.py", " controls '" + title + "'", 300);
        EXPECT_EQ(LineOf(output, "status "), "0") << "the client could not read " << title << ": " << said;
        std::vector<std::string> lists, boxes, sliders;
        for (const std::string& control : Names(LineOf(output, "Controls: "))) {
            if (control.rfind("drop-down ", 0) == 0) lists.push_back(control);
            if (control.rfind("check box ", 0) == 0) boxes.push_back(control);
            if (control.rfind("slider ", 0) == 0) sliders.push_back(control);
        }
        EXPECT_EQ(Joined(lists), R"(drop-down "Audio driver"|drop-down "MIDI input"|drop-down "Polyphony"|)"
                                 R"-(drop-down "MIDI output (for transmitting knob tweakings)")-")
            << "the drop-down lists, each named by the label before it";
        EXPECT_EQ(Joined(boxes), R"(check box "Test signal"|check box "Bass & treble boost, mid cut EQ"|)"
                                 R"(check box "Treble Limiter"|)"
                                 R"-(check box "Turn off sequencer (pop up as virtual sound module)"|)-"
                                 R"(check box "Mark minor & major beats"|check box "Follow song position"|)"
                                 R"(check box "Free audio device when stopped"|check box "Preview note"|)"
                                 R"(check box "Set the current instrument number automatically"|)"
                                 R"(check box "Use "tracker" style keyboard layout"|)"
                                 R"(check box "Store instruments before selecting another"|)"
                                 R"(check box "Discard "Save changes" warning")")
            << "the check boxes, each named by its own text (\"labelled by\": a label beside it labels it)";
        EXPECT_TRUE(sliders.size() == 1 && sliders[0].rfind(R"(slider "Response time" = )", 0) == 0)
            << LineOf(output, "Controls: ");

        const auto [read, readSaid] = RunClient(root_, "accessible_up_downs.py", " responses '" + title + "'", 300);
        EXPECT_EQ(LineOf(read, "status "), "0") << "the client could not choose the devices: " << readSaid << "\n"
                                                << read;
        const std::map<std::string, std::string> ranges = {{"MME", "23..250"}, {"DirectX", "2..250"}};
        int devices = 0;
        for (;; ++devices) {
            const std::string device = "Response " + std::to_string(devices);
            const std::string chosen = LineOf(read, device + ": ");
            if (chosen.rfind("(no line", 0) == 0) break;
            SCOPED_TRACE(device + ": " + chosen);
            // "KIND VALUE in MIN..MAX shows N ms"
            std::istringstream in(chosen);
            std::string kind, value, in_, range, shows, ms, unit;
            in >> kind >> value >> in_ >> range >> shows >> ms >> unit;
            EXPECT_EQ(value + " " + unit, ms + " ms") << "the slider does not read the play-ahead time the dialog shows";
            EXPECT_EQ(range, ranges.count(kind) ? ranges.at(kind) : "(a kind of device unknown)")
                << "the slider's range is not the play-ahead times the dialog shows at its ends";
            EXPECT_EQ(LineOf(read, device + " set to 100: "), "100 shows 100 ms")
                << "a client's 100 did not move the slider to where the dialog shows 100 ms";
        }
        EXPECT_GE(devices, 1) << "no device chosen: " << read;
        EXPECT_EQ(ToolkitComplaints(), "") << "the toolkit complained while the client read Preferences";
        Press(dialog, "Escape");
        EXPECT_TRUE(WaitFor([&] { return FindWindow("^" + title + "$").empty(); }, kWithin)) << title;
        Press(main, "ctrl+q");
        EXPECT_EQ(WaitExit(kWithin), 0);
    });
}
