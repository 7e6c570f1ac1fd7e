// The organizer's Export, Copy and Paste: the file and the clipboard image
// equal to the sample's WAV image, the file failures by cause, the clipboard
// failures, the names a paste loads under, and the toolkit's clipboard within
// this process and into a second one.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "data/sample_export.h"
#include "tests/faulty_file.h"
#include "tests/gui/sample_fixture.h"
#include "tests/program_job.h"
#include "ui/sample_name_dlg.h"

extern char** environ;

namespace {

using Names = std::vector<std::string>;

// The environment variable that makes this program the second process of the
// clipboard test, naming the file it writes.
constexpr const char* kPasteJob = "MC_CLIPBOARD_CHILD";

Names StoreNames() {
    Names n;
    for (uint32_t s = 0; s < g_sampleCount; ++s) n.push_back(g_sampleName[s]);
    return n;
}

class SampleClipboardTest : public SampleDialogTest {
protected:
    // Runs the organizer: selects row (-1 none), clicks the button. A paste
    // that reached the loader leaves the list rebuilt without a selection.
    void Click(int row, int button, bool loads = true) {
        RunOrganizer([&](CSampleOrganizerDlg& o) {
            if (row >= 0) o.m_sampleList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            o.ClickButton(button);
            EXPECT_EQ(o.GetDlgItemText(IDC_ORG_STATUS), "");
            EXPECT_EQ(o.m_sampleList.GetItemCount(), int(g_sampleCount.load()));
            if (button == IDC_ORG_PASTE && loads) {
                EXPECT_EQ(o.m_sampleList.GetSelectedCount(), 0);
                EXPECT_EQ(g_currentSample, -1);
            }
            o.PressEscape();
        });
    }
    // The sample-name dialog answered: typed text (none: untouched) and Enter,
    // or Escape.
    void NameDialog(const char* typed, bool ok = true) {
        dialogScripts.push_back([typed, ok](CDialog& d) {
            EXPECT_EQ(d.GetTemplateId(), IDD_SAMPLE_NAME);
            EXPECT_EQ(d.GetDlgItemText(IDC_SAMPLE_NAME), "Unnamed wave");
            if (typed) d.TypeText(IDC_SAMPLE_NAME, typed);
            if (ok) d.PressEnter();
            else d.PressEscape();
        });
    }
};

// Two samples are exported in turn through a file dialog handler that records what the dialog was
// given and answers with the same file name inside "out". Bass.wav's loop point equals its length,
// so its file is only header, frames and LIST chunk: 44 + 200 + 67 = 311 bytes, written here as
// 103 + 200 + 8. Loop.wav's loop point of 40 adds a 68-byte loop chunk.
TEST_F(SampleClipboardTest, ExportWritesTheSampleImageLoopedOrNot) {
    AddSample("Bass.wav", 100, 100, 36);
    AddSample("Loop.wav", 100, 40, 24);
    std::vector<std::string> seen;
    SetFileDialogHandler([&](const CFileDialog& d) {
        seen.push_back(d.m_initialDir + "|" + d.m_fileName + "|" + d.m_defaultExt + "|" + d.m_filter);
        return (dir_ / "out" / d.m_fileName).string();
    });
    // The folder must exist before the handler's path is written to, since this test is not about
    // a missing folder.
    std::filesystem::create_directories(dir_ / "out");
    Click(0, IDC_ORG_EXPORT);
    Click(1, IDC_ORG_EXPORT);
    const auto bass = FileBytes((dir_ / "out" / "Bass.wav").string());
    const auto loop = FileBytes((dir_ / "out" / "Loop.wav").string());
    EXPECT_EQ(bass, BuildSampleWave(0));
    EXPECT_EQ(bass.size(), 103u + 200 + 8);
    EXPECT_EQ(loop, BuildSampleWave(1));
    EXPECT_EQ(loop.size(), 103u + 200 + 8 + 68);
    // The first dialog opens in the fixture's folder. The second opens in "out", the folder the
    // first export left in g_lastSampleFolder.
    EXPECT_EQ(seen[0], dir_.string() + "|Bass.wav|wav|Wave Files (*.wav)|*.wav|");
    EXPECT_EQ(seen[1], (dir_ / "out").string() + "|Loop.wav|wav|Wave Files (*.wav)|*.wav|");
    EXPECT_EQ(g_lastSampleFolder, (dir_ / "out").string());
    // An export changes nothing in the song, so the document stays unmodified.
    EXPECT_EQ(g_docModified, 0);
    EXPECT_TRUE(boxes.empty());
}

// Whichever piece fails, the path is left as it was: no file where there was
// none (nothing of the pieces written before), a file there before untouched.
TEST_F(SampleClipboardTest, ExportFailuresByWriteAndCauseLeaveThePathAsItWas) {
    // Each case makes the failWrite-th write fail with the given cause. With four pieces, cases 1
    // to 4 cover header, frames, loop chunk and LIST chunk. The message depends on the cause and,
    // for the generic cause, also on which write failed.
    AddSample("Loop.wav", 100, 40);
    struct Case {
        int failWrite;
        int cause;
        const char* text;
    };
    // The image size is taken before any FaultyFiles is installed, so this build writes nothing
    // through the faults.
    const size_t image = BuildSampleWave(0).size();
    const std::vector<uint8_t> older = {'o', 'l', 'd', 'e', 'r'};
    for (const Case& c : {Case{1, CFileException::generic, "Export failed due to a file error."},
                          Case{1, CFileException::diskFull, "Disk Full!"},
                          Case{2, CFileException::accessDenied, "Export failed due to file error."},
                          Case{3, CFileException::generic, "Export failed due to file error."},
                          Case{4, CFileException::diskFull, "Disk Full!"}}) {
        // Each case runs twice: once where no file was there and once over an existing five-byte
        // file.
        for (const bool fileBefore : {false, true}) {
            SCOPED_TRACE(std::to_string(c.failWrite) + (fileBefore ? ", onto a file" : ""));
            const std::string path = (dir_ / "x.wav").string();
            // Removing the path clears the previous iteration's result, so "no file where there
            // was none" checks only this export.
            std::filesystem::remove(path);
            if (fileBefore)
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(older.data()), std::streamsize(older.size()));
            // The FaultyFiles object is made anew for each iteration, so its write count starts
            // from zero.
            FaultyFiles faulty;
            faulty.faults.failWrite = c.failWrite;
            faulty.faults.partial = 10;
            faulty.faults.cause = c.cause;
            boxes.clear();
            // filePicks answers the export's file dialog with this path.
            filePicks = {path};
            Click(0, IDC_ORG_EXPORT);
            EXPECT_EQ(BoxTexts(), Names{c.text});
            if (fileBefore) {
                EXPECT_EQ(FileBytes(path), older) << "the file there before was not left as it was";
            } else {
                EXPECT_FALSE(std::filesystem::exists(path)) << "a file was left where there was none";
            }
            // The write count equals the failing write, so the export stops at the first failure
            // and attempts no later piece.
            EXPECT_EQ(faulty.faults.writes, c.failWrite);
            // No entry named "x.wav." followed by more text may remain in the folder after a
            // failed export.
            for (const auto& entry : std::filesystem::directory_iterator(dir_))
                EXPECT_EQ(entry.path().filename().string().find("x.wav."), std::string::npos)
                    << "a temporary was left beside the file: " << entry.path();
        }
    }
    // 312 + 59 + 8 = 379, the sum of the four pieces 44 + 200 + 68 + 67 listed below.
    EXPECT_EQ(image, 312u + 59 + 8);
    // The pieces: header, frames, loop chunk, LIST chunk.
    EXPECT_EQ(SampleWavePieces(BuildSampleWave(0)), (std::vector<uint32_t>{44, 200, 68, 67}));
}

// The first pick names a folder that does not exist and gives "Cannot create file!". The second
// goes through a symlink to /dev/full, where writes fail for lack of space and give "Disk Full!".
TEST_F(SampleClipboardTest, ExportIntoAMissingFolderOrAFullDisk) {
    AddSample("a.wav", 5000, 5000);
    // The device behind a name the dialog leaves as it is.
    std::filesystem::create_symlink("/dev/full", dir_ / "full.wav");
    filePicks = {(dir_ / "missing" / "a.wav").string(), (dir_ / "full.wav").string()};
    Click(0, IDC_ORG_EXPORT);
    Click(0, IDC_ORG_EXPORT);
    EXPECT_EQ(BoxTexts(), (Names{"Cannot create file!", "Disk Full!"}));
}

// Copying row 1 puts Pad.wav's WAV image on the memory clipboard. Pasting it with Pad.wav selected
// finds the same name and asks to reload, and IDYES accepts.
TEST_F(SampleClipboardTest, CopyPutsTheImageAndPasteOntoTheSameSampleReloadsIt) {
    AddSample("a.wav", 10, 10);
    AddSample("Pad.wav", 500, 120, 36, 3);
    Click(1, IDC_ORG_COPY);
    EXPECT_TRUE(clipboard.hasWave);
    EXPECT_EQ(clipboard.bytes, BuildSampleWave(1));
    // The sample's first 501 values are saved so the reload can be shown to bring back exactly the
    // same data.
    const std::vector<int16_t> before(g_sampleData[1].load(), g_sampleData[1].load() + 501);
    answers = {IDYES};
    Click(1, IDC_ORG_PASTE);
    EXPECT_EQ(BoxTexts(), (Names{"Pad.wav already exists, reload changes?"}));
    EXPECT_EQ(StoreNames(), (Names{"a.wav", "Pad.wav"}));
    EXPECT_EQ(g_sampleLength[1].load(), 500u);
    EXPECT_EQ(g_sampleLoopPoint[1].load(), 120u);
    EXPECT_EQ(g_sampleRootKey[1], 36u);
    EXPECT_EQ(std::vector<int16_t>(g_sampleData[1].load(), g_sampleData[1].load() + 501), before);
    // Unlike Export, a reload marks the document modified.
    EXPECT_EQ(g_docModified, 1);
}

// The paste is made with no row selected, so the name dialog asks for a name. The name dialog's
// answer decides what is loaded. A name with a hyphen keeps only the part before it: "Bass-Lead"
// gives "Bass.wav", and "Loop-Right.wav" gives "Loop.wav". ".wav" is added, and Escape loads
// nothing.
TEST_F(SampleClipboardTest, PasteNamesTheNewSample) {
    struct Case {
        const char* typed;  // null: Enter on the untouched field
        bool ok;
        Names after;
    };
    for (const Case& c : {Case{"Kick", true, {"Pad-L.wav", "Kick.wav"}},
                          Case{nullptr, true, {"Pad-L.wav", "Unnamed wave.wav"}},
                          Case{"Bass-Lead", true, {"Pad-L.wav", "Bass.wav"}},
                          Case{"Loop-Right.wav", true, {"Pad-L.wav", "Loop.wav"}},
                          Case{"Kick", false, {"Pad-L.wav"}}}) {
        SCOPED_TRACE(c.typed ? c.typed : "(untouched)");
        // Each case starts from an empty song holding only Pad-L.wav.
        ResetSong();
        AddSample("Pad-L.wav", 50, 50);
        Click(0, IDC_ORG_COPY);
        NameDialog(c.typed, c.ok);
        Click(-1, IDC_ORG_PASTE);
        EXPECT_EQ(StoreNames(), c.after);
        EXPECT_TRUE(boxes.empty());
    }
    // A mono paste onto the selected "Pad-L.wav" loads as "Pad.wav", appended.
    ResetSong();
    AddSample("Pad-L.wav", 50, 50);
    Click(0, IDC_ORG_COPY);
    // With Pad-L.wav selected, no name dialog is scripted and no reload question comes. The loaded
    // name "Pad.wav" differs from the selected one, so the sample is appended as a new one.
    Click(0, IDC_ORG_PASTE);
    EXPECT_EQ(StoreNames(), (Names{"Pad-L.wav", "Pad.wav"}));
    EXPECT_EQ(g_sampleLength[1].load(), 50u);
    EXPECT_TRUE(boxes.empty());
}

// The store is filled with 255 samples. A new sample then fails with "Cannot load more samples!"
// after it has been named.
TEST_F(SampleClipboardTest, PasteIntoTheFullStoreLoadsNothing) {
    AddSamples(255);
    // The clipboard holds a three-value wave built by the file fixture, in place of a copy from
    // the organizer.
    clipboard.hasWave = true;
    file_fixture::WaveParams w;
    w.values = {1, 2, 3};
    clipboard.bytes = file_fixture::WaveBytes(w);
    NameDialog("New");
    Click(-1, IDC_ORG_PASTE);
    EXPECT_EQ(BoxTexts(), (Names{"Cannot load more samples!"}));
    EXPECT_EQ(g_sampleCount.load(), 255u);
    // A sample of the same name is still reloaded.
    boxes.clear();
    answers = {IDYES};
    // A reload replaces an existing sample rather than adding one, so it still works at 255.
    // Sample 7's length becomes 3.
    Click(7, IDC_ORG_PASTE);
    EXPECT_EQ(BoxTexts(), (Names{"s7.wav already exists, reload changes?"}));
    EXPECT_EQ(g_sampleLength[7].load(), 3u);
}

// Each case starts from a good image and breaks one part of the clipboard or its data. The copy
// messages write "Clipboard" with a capital letter and the paste messages do not.
TEST_F(SampleClipboardTest, ClipboardFailuresAndBadDataChangeNothing) {
    AddSample("a.wav", 10, 10);
    struct Case {
        int button;
        std::function<void(MemoryClipboard&)> setUp;
        const char* text;
        // loads is true only where the bad data gets past the clipboard to the wave loader, so
        // Click also checks the cleared selection.
        bool loads = false;
    };
    const std::vector<Case> cases = {
        {IDC_ORG_COPY, [](MemoryClipboard& c) { c.canOpen = false; }, "Cannot open the Clipboard"},
        {IDC_ORG_COPY, [](MemoryClipboard& c) { c.canEmpty = false; }, "Cannot empty the Clipboard"},
        {IDC_ORG_COPY, [](MemoryClipboard& c) { c.canSet = false; }, "Unable to set Clipboard data"},
        {IDC_ORG_PASTE, [](MemoryClipboard& c) { c.canOpen = false; }, "Cannot open the clipboard"},
        {IDC_ORG_PASTE, [](MemoryClipboard& c) { c.hasWave = false; }, "Cannot retrieve data from the clipboard"},
        {IDC_ORG_PASTE, [](MemoryClipboard& c) { c.bytes.clear(); }, "Invalid clipboard data size"},
        {IDC_ORG_PASTE, [](MemoryClipboard& c) { c.bytes.assign(300, 'x'); }, "Invalid wave file!", true},
        {IDC_ORG_PASTE, [](MemoryClipboard& c) { c.bytes.resize(30); }, "Unsupported wave format!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh MemoryClipboard keeps one case's broken flag from carrying into the next.
        clipboard = MemoryClipboard();
        clipboard.hasWave = true;
        clipboard.bytes = BuildSampleWave(0);
        c.setUp(clipboard);
        boxes.clear();
        // In every case the store still holds only a.wav at its length of 10.
        Click(0, c.button, c.loads);
        EXPECT_EQ(BoxTexts(), Names{c.text});
        EXPECT_EQ(StoreNames(), Names{"a.wav"});
        EXPECT_EQ(g_sampleLength[0].load(), 10u);
    }
}

// The working folder is made read-only and already holds a file named clipboard.tmp. The paste
// still succeeds and the file keeps its bytes, so pasting writes no file into the working folder.
TEST_F(SampleClipboardTest, PasteWritesNoFileAndLeavesAUsersClipboardTmpAlone) {
    AddSample("a.wav", 10, 10);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    WriteBytes("clipboard.tmp", {'m', 'i', 'n', 'e'});
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Click(0, IDC_ORG_COPY);
    NameDialog("Copy");
    Click(-1, IDC_ORG_PASTE);
    // Write permission is restored before the checks, so the fixture can still remove the folder
    // when an expectation fails.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(FileBytes((dir_ / "clipboard.tmp").string()), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(StoreNames(), (Names{"a.wav", "Copy.wav"}));
    EXPECT_TRUE(boxes.empty());
}

// The Paste button starts disabled and is enabled by a Copy made in the same dialog.
TEST_F(SampleClipboardTest, PasteButtonFollowsCopy) {
    AddSample("a.wav", 10, 10);
    RunOrganizer([](CSampleOrganizerDlg& o) {
        EXPECT_FALSE(Enabled(o, IDC_ORG_PASTE));
        o.m_sampleList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        o.ClickButton(IDC_ORG_COPY);
        EXPECT_TRUE(Enabled(o, IDC_ORG_PASTE));
        o.PressEscape();
    });
}

// The toolkit's clipboard: a copy pasted in this process, and read by a second
// process (this program again, doing only the job below) while this one runs
// and serves it.
TEST_F(SampleClipboardTest, ToolkitClipboardWithinAndAcrossProcesses) {
    // With no backend set, the clipboard calls go to the toolkit's clipboard instead of the
    // fixture's memory one.
    SetClipboardBackend(nullptr);
    AddSample("Tone.wav", 300, 100, 36, 11);
    const std::vector<uint8_t> image = BuildSampleWave(0);
    Click(0, IDC_ORG_COPY);
    // The clipboard is read directly here, apart from the organizer, to check that Copy put the
    // exact image under CF_WAVE.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_WAVE));
    std::vector<uint8_t> here;
    EXPECT_TRUE(GetClipboardData(CF_WAVE, here));
    CloseClipboard();
    EXPECT_EQ(here, image);
    NameDialog("Again");
    Click(-1, IDC_ORG_PASTE);
    EXPECT_EQ(StoreNames(), (Names{"Tone.wav", "Again.wav"}));
    EXPECT_EQ(g_sampleLength[1].load(), 300u);
    EXPECT_EQ(g_sampleLoopPoint[1].load(), 100u);

    // The second process reruns this program through /proc/self/exe with no arguments. Its
    // environment is this process's plus the job variable naming the output file, and that
    // variable selects PasteFromAnotherProcess.
    const std::string out = (dir_ / "child.bin").string();
    std::vector<std::string> args = {"/proc/self/exe"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    std::string job = std::string(kPasteJob) + "=" + out;
    envp.push_back(job.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    bool ended = false;
    // Messages are pumped while waiting, because this process owns the copied data and must answer
    // the second one's request for it. 3000 polls of 10 ms give the 30 s limit.
    for (int i = 0; i < 3000 && !ended; ++i) {
        PumpMessages(10);
        ended = waitpid(child, &status, WNOHANG) == child;
    }
    // On timeout the second process is killed and reaped before the test fails.
    if (!ended) {
        ::kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the second process did not end within 30 s";
    ASSERT_TRUE(WIFEXITED(status)) << "the second process died of signal " << WTERMSIG(status);
    const int exitCode = WEXITSTATUS(status);
    EXPECT_EQ(exitCode, 0) << "the second process failed (its error output above)";
    // What the second process loaded and wrote back must equal the image copied here.
    EXPECT_EQ(FileBytes(out), image);
}

// The second process of the test above: this program again, told its job by
// the environment. It reads the wave data through the organizer's paste,
// names the sample "Tone", and writes the sample it loaded back as a WAV
// image to the file `out`.
int PasteFromAnotherProcess(const char* out) {
    // Problems are collected in failures rather than asserted, then printed to stderr. Any problem
    // makes the exit code 1.
    std::string failures;
    auto fail = [&failures](const std::string& what) { failures += "the second process: " + what + "\n"; };
    ResetSong();
    // No message box is expected in the second process, so any message box is recorded as a
    // failure.
    SetMessageBoxHandler([&](const std::string& text, unsigned, unsigned) {
        fail("message box: " + text);
        return IDOK;
    });
    // Opening the organizer clicks Paste, which opens the name dialog, where "Tone" is typed and
    // Enter pressed. The organizer is then closed with Escape.
    SetModalDialogHandler([&](CDialog& d) {
        if (d.GetTemplateId() == IDD_SAMPLE_NAME) {
            d.TypeText(IDC_SAMPLE_NAME, "Tone");
            d.PressEnter();
        } else if (d.GetTemplateId() == IDD_SAMPLE_ORGANIZER) {
            d.ClickButton(IDC_ORG_PASTE);
            d.PressEscape();
        } else {
            fail("unexpected dialog " + std::to_string(d.GetTemplateId()));
            d.PressEscape();
        }
    });
    CSampleOrganizerDlg dlg;
    dlg.DoModal();
    // The output file is written only when exactly one sample named "Tone.wav" was loaded.
    // Otherwise the test above finds no file and its comparison fails.
    if (g_sampleCount.load() != 1 || g_sampleName[0] != "Tone.wav") {
        fail("the paste left " + std::to_string(g_sampleCount.load()) + " sample(s), the first named \"" +
             (g_sampleCount.load() > 0 ? g_sampleName[0] : std::string()) + "\", not one named \"Tone.wav\"");
    } else {
        const auto bytes = BuildSampleWave(0);
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ResetSong();
    std::fputs(failures.c_str(), stderr);
    return failures.empty() ? 0 : 1;
}

// The job is registered during static initialization, before the program checks its environment
// for a job to run.
[[maybe_unused]] const bool g_pasteJob = AddProgramJob(kPasteJob, PasteFromAnotherProcess);

}  // namespace
