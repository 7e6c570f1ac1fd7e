// Every writer of the program goes through the one replacement of a file: the
// song save, the instrument save, the sample export, F9's pattern dump, the
// settings file and the skin's pictures. Whichever step fails (the first
// write, a write part-way, the flush to the disk, the close, the rename), the
// file there before stays byte for byte and no temporary is left beside it;
// one that succeeds has put the file on the disk before the rename, and the
// folder after it. (The song export's and the capture's own tables are in
// their tests; render_song's in the tools' tests.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/instrument_file.h"
#include "data/sample_export.h"
#include "data/synth_doc.h"
#include "platform/window/framework.h"
#include "tests/data/data_fixture.h"
#include "tests/data/file_fixture.h"
#include "tests/faulty_file.h"
#include "tools/skin_gen/image_io.h"
#include "ui/grid_keys.h"

namespace {

using namespace file_fixture;
namespace fs = std::filesystem;

struct Writer {
    const char* what;
    std::function<void(const std::string& path)> write;
};

class FileWritersTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        ASSERT_TRUE(NewPattern());
        SongBuilder().Sample(5000, 1000, "loop.wav", 7);
        g_soundNames[1] = "PIANO";
    }

    static std::vector<Writer> Writers() {
        return {
            {"song save", [](const std::string& path) { WriteSongFile(path); }},
            {"instrument save", [](const std::string& path) { SaveInstrumentFile(path, 1); }},
            {"sample export", [](const std::string& path) { ExportSampleWave(0, path); }},
            {"pattern dump", [](const std::string& path) { WritePatternDump(path); }},
            {"settings file",
             [](const std::string& path) {
                 CWinApp app;
                 app.SetProfilePath(path);
                 app.WriteProfileString("Directory info", "Exports", "/home/someone/takes");
                 app.WriteProfileInt("Miscellaneous", "First Run", 0);
                 app.FlushProfile();
             }},
            {"skin picture", [](const std::string& path) { skin::WriteFile(path, Bytes(3000, 0x5A)); }},
        };
    }
};

TEST_F(FileWritersTest, AFailureAtAnyStepLeavesTheFileThereByteForByte) {
    const struct {
        const char* what;
        int failWrite;
        uint32_t partial;
        bool failSync, failClose;
        int renameError;
    } faults[] = {
        {"the first write, nothing of it written", 1, 0, false, false, 0},
        {"the first write, part of it written", 1, 20, false, false, 0},
        {"a later write, part of it written", 3, 20, false, false, 0},
        {"the flush to the disk", 0, 0, true, false, 0},
        {"the close", 0, 0, false, true, 0},
        {"the rename", 0, 0, false, false, EIO},
    };
    const std::string text = "[Older]\nkept=1\n";  // a file any of them could have written
    const Bytes older(text.begin(), text.end());
    for (const Writer& w : Writers()) {
        const std::string path = TempPath(std::string(w.what) + ".out");
        for (const auto& f : faults) {
            for (const bool fileBefore : {true, false}) {
                SCOPED_TRACE(std::string(w.what) + ", failing at " + f.what + (fileBefore ? ", onto a file" : ""));
                fs::remove(path);
                if (fileBefore) WriteTempFile(std::string(w.what) + ".out", older);
                FaultyFiles files;
                files.faults.failWrite = f.failWrite;
                files.faults.partial = f.partial;
                files.faults.failSync = f.failSync;
                files.faults.failClose = f.failClose;
                files.faults.renameError = f.renameError;
                w.write(path);
                if (f.failWrite > files.faults.writes) continue;  // a writer of fewer writes: no such failure
                if (fileBefore) {
                    EXPECT_EQ(ReadFileBytes(path), older) << "the file there before was not left as it was";
                } else {
                    EXPECT_FALSE(fs::exists(path)) << "a file was left where there was none";
                }
                EXPECT_EQ(NamedAfter(path), std::set<std::string>{}) << "a temporary was left beside the file";
            }
        }
    }
}

TEST_F(FileWritersTest, TheFileIsOnTheDiskBeforeItTakesThePathsPlaceAndTheFolderAfter) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        const std::string text = "[Older]\nkept=1\n";
        const std::string path = WriteTempFile(std::string(w.what) + ".out", Bytes(text.begin(), text.end()));
        FaultyFiles files;
        w.write(path);
        const std::vector<std::string> steps = {"write " + std::to_string(files.faults.writes), "sync", "close",
                                                "rename", "sync folder"};
        EXPECT_EQ(files.faults.steps, steps) << "the steps that put the file in place, in their order";
        EXPECT_GT(files.faults.writes, 0);
        EXPECT_NE(ReadFileBytes(path), Bytes(text.begin(), text.end())) << "the new file did not take the path's place";
        EXPECT_EQ(NamedAfter(path), std::set<std::string>{});
    }
}

}  // namespace
