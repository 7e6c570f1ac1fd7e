// The rows of the recent-file menu: numbered for the keyboard, the file name
// alone for a file in the current folder, long paths shortened with the file
// name kept whole, and an '&' of a name shown rather than taken as a key mark.
#include <gtest/gtest.h>

#include "platform/window/framework.h"

namespace {

// MenuText prefixes the row number index + 1, with the tenth row shown as 0. It shows only the
// file name for a file directly in the current folder. A path longer than 30 characters is counted
// before '&' is doubled. It is shortened by keeping the first folder, an ellipsis and as many
// trailing folders as fit. The file name is never cut, and '&' is always doubled.
TEST(RecentFileText, RowsAsTheMenuShowsThem) {
    const struct {
        const char* what;
        int index;
        const char* path;
        const char* currentDir;
        const char* text;
    } cases[] = {
        {"short path whole", 0, "/songs/demo.mcs", "/home/ann", "&1 /songs/demo.mcs"},
        {"30 characters whole", 1, "/home/ann/music/2024/Intro.mcs", "/tmp", "&2 /home/ann/music/2024/Intro.mcs"},
        {"characters, not bytes", 0, "/home/jürgen/musik/24/Tanz.mcs", "/tmp", "&1 /home/jürgen/musik/24/Tanz.mcs"},
        {"fewest folders left out", 0, "/home/ann/music/2024/Intro1.mcs", "/tmp", "&1 /home/…/music/2024/Intro1.mcs"},
        {"several folders left out", 2, "/home/ann/music/projects/2024/summer/Rock & Roll.mcs", "/tmp",
         "&3 /home/…/summer/Rock && Roll.mcs"},
        {"all folders but the first left out", 0, "/home/ann/music/projects/Rock & Roll Live.mcs", "/tmp",
         "&1 /home/…/Rock && Roll Live.mcs"},
        {"first folder too long to keep", 0, "/a-very-long-first-folder/x/Rock & Roll.mcs", "/tmp",
         "&1 …/Rock && Roll.mcs"},
        {"name alone when nothing else fits", 0, "/home/ann/A long name of a song, take 12.mcs", "/tmp",
         "&1 A long name of a song, take 12.mcs"},
        {"file in the current folder", 0, "/home/ann/music/projects/2024/Tune.mcs", "/home/ann/music/projects/2024",
         "&1 Tune.mcs"},
        {"current folder with a trailing slash", 0, "/home/ann/songs/Tune.mcs", "/home/ann/songs/", "&1 Tune.mcs"},
        {"file in the root folder", 0, "/Tune.mcs", "/", "&1 Tune.mcs"},
        {"a folder below the current one", 0, "/home/ann/old/Tune.mcs", "/home/ann", "&1 /home/ann/old/Tune.mcs"},
        {"a folder named like the current one", 0, "/home/ann2/Tune.mcs", "/home/ann", "&1 /home/ann2/Tune.mcs"},
        {"every ampersand doubled", 0, "/r&b/Salt & Pepper & Co.mcs", "/tmp", "&1 /r&&b/Salt && Pepper && Co.mcs"},
        {"ninth row", 8, "/songs/demo.mcs", "/tmp", "&9 /songs/demo.mcs"},
        {"tenth row", 9, "/songs/demo.mcs", "/tmp", "&0 /songs/demo.mcs"},
    };
    // Each failure message names its case.
    for (const auto& c : cases)
        EXPECT_EQ(CRecentFileList::MenuText(c.index, c.path, c.currentDir), c.text) << c.what;
}

}  // namespace
