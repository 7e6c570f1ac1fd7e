// The song export from the File menu: the checks before any dialog, the
// proposed name and the confirmation, the busy dialog run through its first
// tick (a file equal to render_song's, also when a preview note and a test
// tone were left for the closed device; the texts, the state it leaves), and
// the file failures at every step.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/gui/gui_fixture.h"

#include "data/pattern_store.h"
#include "data/song_export.h"
#include "data/song_file.h"
#include "data/song_reset.h"
#include "data/ui_hooks.h"
#include "engine/event_queue.h"
#include "engine/master.h"
#include "engine/render.h"
#include "engine/tables.h"
#include "res/resource_ids.h"
#include "shared/clock.h"
#include "shared/file_io.h"
#include "shared/mixer.h"
#include "tests/faulty_file.h"
#include "ui/export_wave_dlg.h"

namespace {

// Shown when the song's order has no end, as when position 1 jumps back to position 0 with no STOP
// anywhere.
constexpr char kInfiniteLoop[] =
    "Cannot export current song, because it contains an infinite loop.\n"
    "Use the command \"STOP\" to mark the end of the song!";

// Counts the wait cursor's shows and restores.
struct CursorHooks : UiHooks {
    // Each wait cursor shown is counted here and each restore in EndWaitCursor; equal counts at
    // the end mean none was left showing, and their difference at any moment is the number still
    // shown.
    void BeginWaitCursor() override { ++begins; }
    void EndWaitCursor() override { ++ends; }
    int begins = 0;
    int ends = 0;
};

// Reads the whole file as raw bytes for byte-for-byte comparison; a file that cannot be opened
// reads as an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class ExportTest : public SessionTest {
protected:
    // The engine's tables are built once; the static flag keeps a later call from building them
    // again.
    static void SetUpTestSuite() {
        static bool built = false;
        if (!built) BuildEngineTables();
        built = true;
    }

    // Each test starts from one state: the cursor hooks counting, exports proposed in the test
    // folder, a 120 tempo at 4 steps a beat, no test signal or tone, and an empty trace.
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(OpenSession());
        SetUiHooks(&cursor);
        g_lastExportFolder = dir_.string();
        // Each file dialog records "folder|name" as proposed, then answers with the next queued
        // pick; with none queued it answers an empty string, which the export treats as a cancel.
        SetFileDialogHandler([this](const CFileDialog& d) {
            proposed.push_back(d.m_initialDir + "|" + d.m_fileName);
            if (filePicks.empty()) return std::string();
            std::string p = filePicks.front();
            filePicks.pop_front();
            return p;
        });
        g_testSignal = 0;
        g_testToneLevel = 0;
        g_tempo = 120;
        g_stepsPerBeat = 4;
        g_doubleStepsPerBeat = 0;
        g_masterMute = 0;
        trace.clear();
    }

    // The hooks are installed anew before the session's teardown, so none is left counting into
    // `cursor`, which goes with the fixture.
    void TearDown() override {
        InstallUiHooks();
        SessionTest::TearDown();
    }

    // One 16-row pattern, then the end.
    static void ShortSong() {
        // Set before ResetSong so the new pattern has 16 rows.
        g_patternLength = 16;
        ResetSong();
        ASSERT_TRUE(NewPattern());
        // Position 0 plays the pattern once and position 1 ends the song, so the export check
        // finds an end.
        g_songOrder[1] = kOrderEnd;
    }

    // True once the frame handled the command, also when the export refused or was cancelled; the
    // tests tell the outcome from boxes, dialogs and files.
    bool Export() { return session_->frame->ExecuteCommand(ID_FILE_EXPORT_WAVE); }

    // The busy dialog's script: its first tick runs the export; the texts it
    // shows at the end are kept.
    void RunTheDialog() {
        // Queued to run when the busy dialog shows: the device is already closed and both export
        // flags set; one direct OnTimer call is the first tick, which runs the whole export before
        // the texts are read.
        dialogScripts.push_back([this](CDialog& d) {
            EXPECT_EQ(d.GetTemplateId(), IDD_EXPORT_WAVE);
            EXPECT_EQ(g_exporting, 1u);
            EXPECT_EQ(g_exportActive, 1u);
            EXPECT_EQ(trace, std::vector<std::string>{"CloseAudioDevice"});
            d.OnTimer(kExportTimerId);
            status = d.GetDlgItemText(IDC_EXPORT_STATUS);
            duration = d.GetDlgItemText(IDC_EXPORT_DURATION);
            length = d.GetDlgItemText(IDC_EXPORT_LENGTH);
        });
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    CursorHooks cursor;
    std::vector<std::string> proposed;
    std::string status, duration, length;
};

}  // namespace

// Both cases are refused with a stop box before any file dialog: 255 at position 0 gives no data,
// and 0 with a jump back to 0 gives the infinite loop.
TEST_F(ExportTest, TheSongIsCheckedBeforeAnyFileDialog) {
    const struct {
        uint8_t first;
        const char* message;
    } cases[] = {{255, "There is no data to export!"}, {0, kInfiniteLoop}};
    for (const auto& c : cases) {
        ShortSong();
        g_songOrder[0] = c.first;
        g_songOrder[1] = kOrderJump;  // a new song: back to the start, no end
        g_songOrderJump[1] = 0;
        boxes.clear();
        EXPECT_TRUE(Export());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONSTOP);
        EXPECT_TRUE(proposed.empty());
        EXPECT_TRUE(dialogs.empty());
    }
}

// The proposed name is the title from its first dot on replaced by .wav: "my.song.mcs" gives
// "my.wav". Answering No writes nothing, yet the chosen name and folder are kept.
TEST_F(ExportTest, TheProposedNameAndAnsweringNoWritesNothing) {
    ShortSong();
    const struct {
        const char* title;
        const char* proposedName;
    } cases[] = {{"Untitled", "Untitled.wav"}, {"my.song.mcs", "my.wav"}};
    for (const auto& c : cases) {
        session_->doc->SetTitle(c.title);
        proposed.clear();
        boxes.clear();
        filePicks.push_back(Path("sub/take.wav"));
        answers.push_back(IDNO);
        EXPECT_TRUE(Export());
        ASSERT_EQ(proposed.size(), 1u);
        EXPECT_EQ(proposed[0], dir_.string() + "|" + c.proposedName);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, std::string("Are you sure to export ") + c.title + " to take.wav?");
        EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONEXCLAMATION);
        EXPECT_TRUE(dialogs.empty());
        EXPECT_FALSE(std::filesystem::exists(Path("sub/take.wav")));
        EXPECT_EQ(g_exportFileName, Path("sub/take.wav"));
        EXPECT_EQ(g_lastExportFolder, (dir_ / "sub").string()) << "the folder is remembered even so";
        // Put back so the next case is proposed the test folder again.
        g_lastExportFolder = dir_.string();
    }
    // A cancelled file dialog does nothing more.
    boxes.clear();
    EXPECT_TRUE(Export());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(ExportTest, TheDialogWritesWhatRenderSongWritesAndLeavesTheProgramAsItFoundIt) {
    // The demo song's first two positions (sixteen seconds, its voices and
    // effect units sounding), stored as a song file, then opened from it.
    const std::string song = Path("demo.mcs");
    const auto open = [](const std::string& path) {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        ASSERT_TRUE(LoadSong(ar));
    };
    // The song is stored and opened again so the dialog and render_song both read the same stored
    // song.
    ASSERT_NO_FATAL_FAILURE(open(std::string(MC_SOURCE_DIR) + "/songs/_default_.mcs"));
    g_songOrder[2] = kOrderEnd;
    ASSERT_EQ(WriteSongFile(song), DocIoResult::Ok);
    ASSERT_NO_FATAL_FAILURE(open(song));
    // The tempo shown after loading becomes the playing tempo, as the dialog exports at g_tempo.
    g_tempo = g_tempoDisplay.load();
    session_->doc->SetTitle("_default_.mcs");
    // What a live session leaves for its device: a preview note queued 150 ms
    // into a 250 ms buffer, which the device was closed before playing, and a
    // test tone still fading out. Neither reaches the file.
    const uint32_t bufferFrames = g_bufferFrames, bufferStart = g_bufferStartTime;
    // 11025 frames is the 250 ms buffer at 44100 frames a second; a start 150 ms ago puts the
    // queued note 150 ms into it.
    g_bufferFrames = 11025;
    g_bufferStartTime = timeGetTime() - 150;
    QueueNoteOn(1, 40);
    // Export must keep polyphony but clear sync, play flag, meters and last output; these nonzero
    // values show each is handled.
    g_testToneLevel = 0x50000000;
    g_polyphony = 2;
    g_midiSync = 1;
    g_playFlag = 1;
    for (auto& level : g_meterLevels) level = 9;
    g_lastOutLeft = 1000;
    filePicks.push_back(Path("demo.wav"));
    answers.push_back(IDYES);
    RunTheDialog();
    EXPECT_TRUE(Export());
    // Restored at once so the buffer values do not reach later tests, whatever the checks below
    // find.
    g_bufferFrames = bufferFrames;
    g_bufferStartTime = bufferStart;
    ASSERT_EQ(dialogs, std::vector<UINT>{IDD_EXPORT_WAVE});
    EXPECT_TRUE(boxes.size() == 1) << "the confirmation only";

    // render_song is looked for in a tools folder beside the program; its output is discarded and
    // only its exit status and file count.
    const std::string tool = (std::filesystem::path(MC_PROGRAM).parent_path() / "tools" / "render_song").string();
    const std::string command = tool + " " + song + " " + Path("tool.wav") + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto exported = ReadBytes(Path("demo.wav"));
    // 44 bytes is the header; the length text counts whole kilobytes after it, so 45100 bytes
    // gives "Wave length: 43k".
    ASSERT_GT(exported.size(), 44u);
    EXPECT_TRUE(exported == ReadBytes(Path("tool.wav"))) << "the dialog's file differs from render_song's";

    EXPECT_EQ(status, "Done...");
    EXPECT_EQ(duration, CExportWaveDlg::DurationText(g_exportElapsedMs));
    EXPECT_EQ(length, "Wave length: " + std::to_string((exported.size() - 44) / 1024) + "k");
    EXPECT_EQ(g_polyphony, 2u);
    EXPECT_EQ(g_midiSync, 0u);
    EXPECT_EQ(g_playFlag, 0u);
    EXPECT_EQ(g_exporting, 0u);
    EXPECT_EQ(g_exportActive, 0u);
    for (const auto& level : g_meterLevels) EXPECT_EQ(level, 0);
    EXPECT_EQ(g_lastOutLeft, 0);
    // The device is closed once before exporting and opened once after.
    EXPECT_EQ(trace, (std::vector<std::string>{"CloseAudioDevice", "OpenAudioDevice"}));
    EXPECT_GT(cursor.begins, 0);
    EXPECT_EQ(cursor.begins, cursor.ends);
}

TEST_F(ExportTest, TheDeviceStaysClosedWhenItIsFreedWhileStopped) {
    ShortSong();
    // With the device freed while stopped, export closes it and does not open it again.
    g_freeAudioDevWhenStopped = 1;
    filePicks.push_back(Path("short.wav"));
    answers.push_back(IDYES);
    RunTheDialog();
    EXPECT_TRUE(Export());
    EXPECT_EQ(status, "Done...");
    EXPECT_EQ(trace, std::vector<std::string>{"CloseAudioDevice"});
    EXPECT_TRUE(std::filesystem::exists(Path("short.wav")));
}

// The user chose to write over a file of that name: whatever fails, the file
// is left as it was, with no temporary beside it.
TEST_F(ExportTest, AFileFailureIsToldAndTheProgramIsBackAsBefore) {
    // The bytes of a file already there, which every failure must leave as they were.
    const std::vector<uint8_t> older = {'a', 'n', ' ', 'o', 'l', 'd', 'e', 'r', ' ', 't', 'a', 'k', 'e'};
    const struct {
        const char* what;
        int createCause, failWrite;
        bool failClose;
        int cause;
        const char* message;
    } cases[] = {
        {"create", CFileException::diskFull, 0, false, CFileException::none, "Export failed. Disk full!"},
        {"header", CFileException::none, 1, false, CFileException::accessDenied, "Export failed. Access Denied!"},
        {"middle block", CFileException::none, 7, false, CFileException::diskFull, "Export failed. Disk full!"},
        {"size field", CFileException::none, 15, false, CFileException::generic, "Export failed. Disk error!"},
        {"close", CFileException::none, 0, true, CFileException::generic, "Export failed. Disk error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShortSong();
        FaultyFiles files;
        files.faults.createCause = c.createCause;
        files.faults.failWrite = c.failWrite;
        files.faults.failClose = c.failClose;
        files.faults.cause = c.cause;
        std::ofstream(Path("failed.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(older.data()), static_cast<std::streamsize>(older.size()));
        g_polyphony = 3;
        boxes.clear();
        trace.clear();
        cursor.begins = cursor.ends = 0;
        filePicks.push_back(Path("failed.wav"));
        answers.push_back(IDYES);
        RunTheDialog();
        std::vector<int> cursorsShown;
        // Called at each message box, the confirmation and the failure, recording how many wait
        // cursors are showing then; both must be zero.
        onBox = [&](const std::string&) { cursorsShown.push_back(cursor.begins - cursor.ends); };
        EXPECT_TRUE(Export());
        onBox = nullptr;
        EXPECT_EQ(cursorsShown, (std::vector<int>{0, 0})) << "no wait cursor over a message";
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, c.message);
        EXPECT_EQ(boxes[1].type, MB_OK | MB_ICONSTOP);
        EXPECT_NE(status, "Done...");
        EXPECT_EQ(trace, (std::vector<std::string>{"CloseAudioDevice", "OpenAudioDevice"}));
        EXPECT_EQ(g_engineReset, kResetStop) << "nothing starts on the reopened device";
        EXPECT_EQ(g_playFlag, 0u);
        EXPECT_EQ(g_polyphony, 3u);
        EXPECT_EQ(cursor.begins, cursor.ends);
        EXPECT_EQ(g_exporting, 0u);
        EXPECT_EQ(ReadBytes(Path("failed.wav")), older) << "the file written over was not left as it was";
        // Any other entry whose name contains "failed.wav" counts as a leftover temporary.
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "failed.wav" || name.find("failed.wav") == std::string::npos)
                << "a temporary was left beside the file: " << name;
        }
    }
}

TEST(ExportDurationText, MinutesSecondsAndMilliseconds) {
    const struct {
        double ms;
        const char* text;
    } cases[] = {
        {0, "Wave duration: 00:00.000"},
        {9.9, "Wave duration: 00:00.009"},
        {65201, "Wave duration: 01:05.201"},
        {599999, "Wave duration: 09:59.999"},
        {600000, "Duration: 10:00.000"},
        {6055050, "Duration: 100:55.050"},
    };
    for (const auto& c : cases) EXPECT_EQ(CExportWaveDlg::DurationText(c.ms), c.text) << c.ms;
}

TEST_F(ExportTest, TheRealModalRunExportsInItsFirstTickAndEnds) {
    ShortSong();
    // Long enough to repaint on the way (every 100 ms) in every tree: 400
    // rows, half a second of exporting without a checker.
    for (int pos = 1; pos < 25; ++pos) g_songOrder[pos] = 0;
    g_songOrder[25] = kOrderEnd;
    filePicks.push_back(Path("modal.wav"));
    answers.push_back(IDYES);
    SetModalDialogHandler(nullptr);  // the toolkit's own modal loop and timer
    EXPECT_TRUE(Export());
    EXPECT_TRUE(std::filesystem::exists(Path("modal.wav")));
    // The kilobyte count times 1024 plus the 44-byte header must match the file's size exactly.
    EXPECT_EQ(g_exportKilobytes * 1024 + 44, std::filesystem::file_size(Path("modal.wav")));
    EXPECT_EQ(trace, (std::vector<std::string>{"CloseAudioDevice", "OpenAudioDevice"}));
    // Only the confirmation box shows; the run ends by itself with no message.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(g_exporting, 0u);
}

TEST_F(ExportTest, TheCommandIsOffInSoundModuleMode) {
    CCmdUI ui;
    session_->frame->OnCmdMsg(ID_FILE_EXPORT_WAVE, &ui);
    EXPECT_TRUE(ui.m_bEnabled);
    g_soundModuleMode = 1;
    CCmdUI off;
    session_->frame->OnCmdMsg(ID_FILE_EXPORT_WAVE, &off);
    EXPECT_FALSE(off.m_bEnabled);
    // Cleared so later tests see the command enabled.
    g_soundModuleMode = 0;
}
