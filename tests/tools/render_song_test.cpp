// The command-line renderer: a song file in, a WAV file out whose length follows
// the song's tempo and rows; each failure exit status 1, one line naming the
// file and the reason, and the output as it was (a file there before
// untouched, none made, no temporary left beside it); stopped by a signal, it
// leaves no temporary either and ends by that signal, and one killed outright
// leaves one that its next render removes; an output of another owner, or
// with other names, keeps its owner and its names.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/data/file_fixture.h"

namespace {

using namespace file_fixture;

class RenderSongTest : public DataTest {
protected:
    // Saves the current song and runs the tool on it; returns its exit code and
    // keeps its error output.
    int Run(const std::string& name, const std::string& options = "", void (*patch)(Bytes&) = nullptr) {
        Bytes bytes = SaveSongBytes();
        if (patch != nullptr) patch(bytes);
        return RunOn(WriteTempFile(name + ".mcs", bytes), name, options);
    }

    // Runs the tool on a song file, into name.wav (whose path wave keeps).
    int RunOn(const std::string& song, const std::string& name, const std::string& options = "") {
        wave = TempPath(name + ".wav");
        return RunTool(options + " " + song + " " + wave);
    }

    // Runs the tool with these arguments; keeps what it printed. Confined, it
    // runs without the power to pass over file permissions, which the
    // superuser otherwise has (a test machine runs as root). Size-limited, it
    // may make no file larger than 8 KB: a write past that fails.
    int RunTool(const std::string& args, bool confined = false, bool sizeLimited = false) {
        const std::string out = TempPath("tool.out"), errors = TempPath("tool.err");
        const std::string limit = sizeLimited ? "ulimit -f 16; trap '' XFSZ; " : "";
        const std::string prefix =
            confined && ::geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search " : "";
        const int status = std::system(
            (limit + prefix + MC_TOOLS_DIR + "/render_song " + args + " >" + out + " 2>" + errors).c_str());
        const Bytes said = ReadFileBytes(out), err = ReadFileBytes(errors);
        stdoutText.assign(said.begin(), said.end());
        stderrText.assign(err.begin(), err.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // One 16-row pattern, then the end, at the given tempo.
    static void ShortSong(uint32_t tempo) {
        g_patternLength = 16;
        ResetSong();
        ASSERT_TRUE(NewPattern());
        g_songOrder[1] = kOrderEnd;
        g_tempoDisplay = tempo;
    }

    // An endless song (0, jump to 0, end; the writer stores the list up to
    // its first mark, so the file is patched) saved as name.mcs.
    std::string EndlessSong(const std::string& name) {
        ShortSong(120);
        g_songOrder[1] = 0;
        g_songOrder[2] = kOrderEnd;
        Bytes bytes = SaveSongBytes();
        EXPECT_EQ(GetU32(&bytes[520]), 3u);
        bytes[524 + 1] = kOrderJump;
        bytes[524 + 3 + 1] = 0;
        return WriteTempFile(name + ".mcs", bytes);
    }

    // Starts the tool on these arguments with the stop signals at their
    // default (a shell without job control starts a background job with
    // SIGINT ignored), its output to /dev/null; its process id.
    static pid_t StartTool(const std::vector<std::string>& args) {
        const std::string tool = std::string(MC_TOOLS_DIR) + "/render_song";
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int e = posix_spawn(&pid, tool.c_str(), &files, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        EXPECT_EQ(e, 0) << "render_song could not be started";
        return e == 0 ? pid : -1;
    }

    // Waits until what() holds, for a minute at most (a loaded machine under
    // a sanitizer is slow).
    template <typename What>
    static bool WaitUntil(What what) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!what()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The tool's end: its wait status; killed after a minute without one.
    static int Reap(pid_t pid) {
        int status = 0;
        if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
            ADD_FAILURE() << "render_song did not end within a minute of its signal";
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        return status;
    }

    std::string wave;
    std::string stdoutText, stderrText;
};

// A row lasts 2 x ((0xA16C1000 / tempo >> 13) + 1) frames; the song ends after
// 16 rows, in song block (16 x row) / 8,192; then one quiet tail block and the
// faded block. The tool takes the engine's tempo from the song's.
TEST_F(RenderSongTest, WaveLengthFollowsTheSongsTempo) {
    for (uint32_t tempo : {120u, 240u}) {
        ShortSong(tempo);
        ASSERT_EQ(Run("tempo" + std::to_string(tempo)), 0) << stderrText;
        const uint32_t row = 2 * (((0xA16C1000u / tempo) >> 13) + 1);
        const uint32_t blocks = 16 * row / 8192 + 1 + 2;
        const Bytes file = ReadFileBytes(wave);
        ASSERT_EQ(file.size(), 44 + 32768u * blocks) << tempo;
        EXPECT_EQ(GetU32(&file[4]), 32768u * blocks + 36);
        EXPECT_EQ(GetU32(&file[40]), 32768u * blocks);
        EXPECT_EQ(GetU16(&file[22]), 2);
        EXPECT_EQ(GetU32(&file[24]), 44100u);
    }
}

// --max-blocks N gives up on a song not ended after N blocks, whether it would
// end later or never: exit 1, a message that names the bound (not the
// infinite loop, which the song need not have), and no cut-off file: the file
// that was there before stays as it was.
TEST_F(RenderSongTest, ASongNotEndedAtTheBlockBoundLeavesTheFileThereAsItWas) {
    const std::string shipped = std::string(MC_SOURCE_DIR) + "/songs/_default_.mcs";
    const struct {
        const char* what;
        const char* bound;
        const char* says;
        std::string song;  // a file to render; empty: the patched endless song
    } cases[] = {
        // An end behind a jump back: the writer stores the list up to its
        // first mark, so the file is patched into 0, jump to 0, end.
        {"endless", "4", "had not ended after 4 blocks of 8,192 frames", ""},
        {"endless1", "1", "had not ended after 1 block of 8,192 frames", ""},
        // The shipped demo ends with STOP, some seconds on.
        {"shipped", "5", "had not ended after 5 blocks of 8,192 frames", shipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string options = std::string("--max-blocks ") + c.bound;
        WriteTempFile(std::string(c.what) + ".wav", Bytes(100, 7));  // a file of that name before
        int status = -1;
        if (c.song.empty()) {
            ShortSong(120);
            g_songOrder[1] = 0;
            g_songOrder[2] = kOrderEnd;
            status = Run(c.what, options, [](Bytes& b) {
                ASSERT_EQ(GetU32(&b[520]), 3u);
                b[524 + 1] = kOrderJump;
                b[524 + 3 + 1] = 0;
            });
        } else {
            status = RunOn(c.song, c.what, options);
        }
        EXPECT_EQ(status, 1);
        const std::string song = c.song.empty() ? TempPath(std::string(c.what) + ".mcs") : c.song;
        EXPECT_EQ(stderrText, "render_song: " + song + ": the song " + c.says + " (--max-blocks " + c.bound +
                                  "); no file written\n");
        EXPECT_EQ(ReadFileBytes(wave), Bytes(100, 7)) << "the file there before was not left as it was: " << wave;
        EXPECT_EQ(NamedAfter(wave), std::set<std::string>{}) << "a temporary was left beside " << wave;
    }

    // Without the bound the shipped song renders whole.
    ASSERT_EQ(RunOn(shipped, "shipped-whole"), 0) << stderrText;
    EXPECT_GT(ReadFileBytes(wave).size(), 44 + 5 * 32768u);
}

// Every failure: exit status 1, nothing on stdout, one line on stderr,
// "render_song: FILE: reason", naming the file at fault (none of the
// program's message-box texts), and the output as it was: a file there
// before untouched, none made, and no temporary left beside it.
TEST_F(RenderSongTest, EachFailureIsOneLineNamingTheFileAndTheReason) {
    ShortSong(120);
    const Bytes good = SaveSongBytes();
    const std::string song = WriteTempFile("good.mcs", good);
    const std::string text = WriteTempFile("notes.txt", Bytes{'t', 'e', 'm', 'p', 'o', ' ', '1', '2', '0', '\n'});
    const std::string empty = WriteTempFile("empty.mcs", Bytes{});
    const std::string cut = WriteTempFile("cut.mcs", Bytes(good.begin(), good.begin() + good.size() / 2));
    Bytes badRows = good;
    PutU32(&badRows[24], 7);  // rows per pattern: no length the program makes
    const std::string damaged = WriteTempFile("damaged.mcs", badRows);
    g_songOrder[0] = kOrderEnd;
    const std::string noData = WriteTempFile("nodata.mcs", SaveSongBytes());
    ShortSong(120);
    g_songOrder[1] = kOrderJump;
    g_songOrderJump[1] = 0;
    const std::string noEnd = WriteTempFile("noend.mcs", SaveSongBytes());
    const std::string missing = TempPath("missing.mcs");
    const std::string locked = WriteTempFile("locked.mcs", good);
    ::chmod(locked.c_str(), 0);
    const std::string folder = TempPath("a-folder");
    const std::string shut = TempPath("shut-folder");
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(shut);
    ::chmod(shut.c_str(), 0555);
    const std::string out = TempPath("out.wav");
    const std::string nowhere = TempPath("no-such-folder") + "/out.wav";
    const std::string keep = TempPath("keep.wav");
    const Bytes kept(100, 7);
    const std::string readOnly = WriteTempFile("read-only.wav", kept);
    ::chmod(readOnly.c_str(), 0444);

    const struct {
        const char* what;
        std::string song, out;
        std::string file, reason;  // of the line
        bool confined = false;
        bool fileBefore = false;   // a file at out before, to be left as it was
        const char* options = "";
        bool sizeLimited = false;
    } cases[] = {
        {"a text file", text, out, text, "not a song of this program"},
        {"an empty file", empty, out, empty, "not a song of this program"},
        {"a song cut short", cut, out, cut, "the song is cut short"},
        {"a damaged song", damaged, out, damaged, "the song is damaged"},
        {"a song without data", noData, out, noData, "the song has no data: its order list starts with no pattern"},
        {"a song without an end", noEnd, out, noEnd, "the song never ends: its order list holds no end"},
        {"a missing song", missing, out, missing, "cannot be read: No such file or directory"},
        {"an unreadable song", locked, out, locked, "cannot be read: Permission denied", true},
        {"a folder for a song", folder, out, folder, "cannot be read: Is a directory"},
        {"output into a missing folder", song, nowhere, nowhere, "cannot be written: No such file or directory"},
        {"output in an unwritable folder", song, shut + "/out.wav", shut + "/out.wav",
         "cannot be written: Permission denied", true},
        {"output onto a folder", song, folder, folder, "cannot be written: Is a directory"},
        {"output onto a full disk", song, "/dev/full", "/dev/full", "cannot be written: No space left on device"},
        {"output cut off by the size limit", song, out, out, "cannot be written: File too large", false, false, "",
         true},
        {"a damaged song, onto a file", damaged, keep, damaged, "the song is damaged", false, true},
        {"a song not ended at the block bound, onto a file", song, keep, song,
         "the song had not ended after 1 block of 8,192 frames (--max-blocks 1); no file written", false, true,
         "--max-blocks 1"},
        {"output cut off by the size limit, onto a file", song, keep, keep, "cannot be written: File too large", false,
         true, "", true},
        {"output onto a file that may not be written", song, readOnly, readOnly,
         "cannot be written: Permission denied", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fileBefore)
            std::ofstream(c.out, std::ios::binary)
                .write(reinterpret_cast<const char*>(kept.data()), static_cast<std::streamsize>(kept.size()));
        const Bytes before = c.fileBefore ? ReadFileBytes(c.out) : Bytes{};
        const std::set<std::string> namedBefore = NamedAfter(c.out);
        EXPECT_EQ(RunTool(std::string(c.options) + " " + c.song + " " + c.out, c.confined, c.sizeLimited), 1)
            << "the exit status";
        EXPECT_EQ(stderrText, "render_song: " + c.file + ": " + c.reason + "\n") << "not the one line naming the failure";
        EXPECT_EQ(stdoutText, "") << "printed on stdout";
        if (c.fileBefore) {
            EXPECT_EQ(ReadFileBytes(c.out), before) << "the file there before was not left as it was: " << c.out;
        } else {
            EXPECT_FALSE(std::filesystem::is_regular_file(c.out)) << "a file was left at " << c.out;
        }
        EXPECT_EQ(NamedAfter(c.out), namedBefore) << "a temporary was left beside " << c.out;
    }
}

// A folder that takes no new file: a file in it that may be written is
// written in place, as the output always was.
TEST_F(RenderSongTest, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    ShortSong(120);
    const std::string song = WriteTempFile("song.mcs", SaveSongBytes());
    struct Folder {
        ~Folder() {
            ::chmod(path.c_str(), 0755);
            std::filesystem::remove_all(path);
        }
        std::string path;
    } shut{TempPath("shut")};
    std::filesystem::create_directories(shut.path);
    const std::string take = shut.path + "/take.wav";
    std::ofstream(take, std::ios::binary) << "an older take";
    ::chmod(shut.path.c_str(), 0555);
    EXPECT_EQ(RunTool(song + " " + take, true), 0) << stderrText;
    const Bytes file = ReadFileBytes(take);
    ASSERT_GT(file.size(), 44u) << "no song written over the older take";
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
}

// Ctrl+C, a hang-up or a termination request in the middle of a long
// render: the file being written beside the output goes, the output stays as
// it was, and the tool ends by the signal. Killed outright it cannot tidy
// up: the next render of that output removes what it left.
TEST_F(RenderSongTest, StoppedByASignalItLeavesNoTemporaryAndEndsByTheSignal) {
    const std::string song = EndlessSong("endless");
    const Bytes kept(100, 7);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string out = WriteTempFile("stopped.wav", kept);
        const pid_t tool = StartTool({"--max-blocks", "131000", song, out});
        ASSERT_GT(tool, 0);
        ASSERT_TRUE(WaitUntil([&] { return !NamedAfter(out).empty(); })) << "the render did not start writing";
        ASSERT_EQ(::kill(tool, signal), 0);
        const int status = Reap(tool);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "the tool did not end by its signal (wait status " << status << ")";
        EXPECT_EQ(NamedAfter(out), std::set<std::string>{}) << "a temporary was left beside the output";
        EXPECT_EQ(ReadFileBytes(out), kept) << "the output there before was not left as it was";
    }

    const std::string out = WriteTempFile("killed.wav", kept);
    const pid_t tool = StartTool({"--max-blocks", "131000", song, out});
    ASSERT_GT(tool, 0);
    ASSERT_TRUE(WaitUntil([&] { return !NamedAfter(out).empty(); })) << "the render did not start writing";
    ASSERT_EQ(::kill(tool, SIGKILL), 0);
    Reap(tool);
    const std::set<std::string> left = NamedAfter(out);
    ASSERT_EQ(left.size(), 1u) << "a render killed outright left no temporary to remove";
    for (const std::string& name : left) g_tempFiles.paths.push_back((std::filesystem::path(out).parent_path() / name).string());
    EXPECT_EQ(ReadFileBytes(out), kept);
    ShortSong(120);
    ASSERT_EQ(RunTool(WriteTempFile("short.mcs", SaveSongBytes()) + " " + out), 0) << stderrText;
    EXPECT_EQ(NamedAfter(out), std::set<std::string>{}) << "the next render did not remove the killed one's temporary";
    EXPECT_GT(ReadFileBytes(out).size(), 44u);
}

// As the superuser (as the test machine runs): an output owned by nobody
// keeps its owner, group and permissions, and one of two names keeps both;
// run without the power to give a file away, the tool writes over the output
// in place, so that it keeps its owner even so.
TEST_F(RenderSongTest, AnOutputOfAnotherOwnerOrOfTwoNamesKeepsItsOwnerAndItsNames) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to give a file to another owner";
    ShortSong(120);
    const std::string song = WriteTempFile("song.mcs", SaveSongBytes());
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    const auto statOf = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st;
    };
    const auto isWave = [](const std::string& path) {
        const Bytes b = ReadFileBytes(path);
        return b.size() > 44 && std::string(b.begin(), b.begin() + 4) == "RIFF";
    };
    const struct {
        const char* what;
        bool mayGiveAway;
    } cases[] = {{"as the superuser", true}, {"without the power to give a file away", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string prefix = c.mayGiveAway ? "" : "setpriv --inh-caps -chown --bounding-set -chown ";
        const std::string owned = WriteTempFile("nobodys.wav", Bytes(100, 7));
        ASSERT_EQ(::chown(owned.c_str(), nobody, nogroup), 0);
        ASSERT_EQ(::chmod(owned.c_str(), 0664), 0);
        const struct stat before = statOf(owned);
        ASSERT_EQ(std::system((prefix + MC_TOOLS_DIR + "/render_song " + song + " " + owned + " >/dev/null").c_str()), 0);
        const struct stat after = statOf(owned);
        EXPECT_TRUE(isWave(owned)) << "the song was not written";
        EXPECT_EQ(after.st_uid, nobody) << "the output's owner was not kept";
        EXPECT_EQ(after.st_gid, nogroup) << "the output's group was not kept";
        EXPECT_EQ(after.st_mode & 07777, 0664u) << "the output's permissions were not kept";
        if (!c.mayGiveAway) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "not written over in place";
        }

        const std::string h1 = WriteTempFile("h1.wav", Bytes(100, 7)), h2 = TempPath("h2.wav");
        std::filesystem::remove(h2);
        ASSERT_EQ(::link(h1.c_str(), h2.c_str()), 0);
        const struct stat pair = statOf(h1);
        ASSERT_EQ(std::system((prefix + MC_TOOLS_DIR + "/render_song " + song + " " + h1 + " >/dev/null").c_str()), 0);
        EXPECT_TRUE(isWave(h1));
        EXPECT_EQ(ReadFileBytes(h2), ReadFileBytes(h1)) << "the other name kept the old content";
        EXPECT_EQ(statOf(h2).st_ino, pair.st_ino) << "the names were split into two files";
        EXPECT_EQ(statOf(h1).st_nlink, 2u);
        EXPECT_EQ(NamedAfter(h1), std::set<std::string>{});
        EXPECT_EQ(NamedAfter(owned), std::set<std::string>{});
    }
}

}  // namespace
