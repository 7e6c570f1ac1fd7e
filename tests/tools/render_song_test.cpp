// The command-line renderer: a song file in, a WAV file out whose length follows
// the song's tempo and rows; non-zero exit with the message for a bad, empty or
// endless song.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
        const std::string errors = TempPath(name + ".err");
        const std::string command =
            std::string(MC_TOOLS_DIR) + "/render_song " + options + " " + song + " " + wave + " >/dev/null 2>" + errors;
        const int status = std::system(command.c_str());
        const Bytes err = ReadFileBytes(errors);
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

    std::string wave;
    std::string stderrText;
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

TEST_F(RenderSongTest, BadAndEmptySongsFail) {
    ShortSong(120);
    g_songOrder[0] = kOrderEnd;
    EXPECT_EQ(Run("empty"), 1);
    EXPECT_NE(stderrText.find("There is no data to export!"), std::string::npos) << stderrText;

    ShortSong(120);
    g_songOrder[1] = kOrderJump;
    g_songOrderJump[1] = 0;
    EXPECT_EQ(Run("new"), 1);
    EXPECT_NE(stderrText.find("infinite loop"), std::string::npos) << stderrText;


    const std::string garbage = WriteTempFile("garbage.mcs", Bytes{'M', 'C', 'F', 'm', 't', '1', '\r', '\n', 1, 2});
    const std::string command = std::string(MC_TOOLS_DIR) + "/render_song " + garbage + " " + TempPath("g.wav") +
                                " 2>" + TempPath("g.err");
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const Bytes err = ReadFileBytes(TempPath("g.err"));
    EXPECT_NE(std::string(err.begin(), err.end()).find("Unsupported song format or invalid file!"), std::string::npos);
}

// --max-blocks N gives up on a song not ended after N blocks, whether it would
// end later or never: exit 1, a message that names the bound (not the
// infinite loop, which the song need not have), and no cut-off file, not even
// one that was there before.
TEST_F(RenderSongTest, ASongNotEndedAtTheBlockBoundLeavesNoFile) {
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
        EXPECT_NE(stderrText.find(c.says), std::string::npos) << stderrText;
        EXPECT_EQ(stderrText.find("infinite loop"), std::string::npos) << stderrText;
        EXPECT_FALSE(std::filesystem::exists(wave)) << "a cut-off song was left in " << wave;
    }

    // Without the bound the shipped song renders whole.
    ASSERT_EQ(RunOn(shipped, "shipped-whole"), 0) << stderrText;
    EXPECT_GT(ReadFileBytes(wave).size(), 44 + 5 * 32768u);
}

// A file the tool cannot read or write: exit 1, and a line that names the file
// and the system's reason, besides the program's own message where it has one
// (the export's "Export failed. Disk error!"). No file is left where the
// output could not be made.
TEST_F(RenderSongTest, AFileThatFailsIsNamedWithTheSystemsReason) {
    ShortSong(120);
    const std::string song = WriteTempFile("good.mcs", SaveSongBytes());
    const std::string folder = TempPath("a-folder");
    std::filesystem::create_directories(folder);
    const std::string nowhere = TempPath("no-such-folder") + "/out.wav";
    const std::string missing = TempPath("missing.mcs");
    const struct {
        const char* what;
        std::string song, out;
        std::string says;     // the tool's line
        const char* program;  // the program's own message before it, if any
    } cases[] = {
        {"song missing", missing, TempPath("m.wav"),
         "render_song: cannot open " + missing + ": No such file or directory", nullptr},
        {"song a folder", folder, TempPath("f.wav"), "render_song: cannot read " + folder + ": Is a directory",
         "File or disk error!"},
        {"no such folder for the output", song, nowhere,
         "render_song: cannot write " + nowhere + ": No such file or directory", "Export failed. Disk error!"},
        {"output a folder", song, folder, "render_song: cannot write " + folder + ": Is a directory",
         "Export failed. Disk error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string errors = TempPath("failing.err");
        const int status = std::system((std::string(MC_TOOLS_DIR) + "/render_song " + c.song + " " + c.out +
                                        " >/dev/null 2>" + errors)
                                           .c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const Bytes err = ReadFileBytes(errors);
        const std::string said(err.begin(), err.end());
        EXPECT_NE(said.find(c.says + "\n"), std::string::npos) << "the failure not named as it is: " << said;
        if (c.program) {
            EXPECT_NE(said.find(c.program), std::string::npos) << said;
        }
        EXPECT_FALSE(std::filesystem::is_regular_file(c.out)) << "a file was left at " << c.out;
    }
}

}  // namespace
