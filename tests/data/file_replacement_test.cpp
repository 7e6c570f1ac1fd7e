// A file written beside its path and put in the path's place once complete:
// committed, the path holds the new bytes (a link named as the path stays a
// link, and the file it names gets them; an existing file's permissions are
// kept); given up (discarded, or never committed), the path is as it was.
// No temporary is ever left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shared/file_replacement.h"
#include "tests/data/file_fixture.h"

namespace {

using namespace file_fixture;
namespace fs = std::filesystem;

TEST(FileReplacementTest, ACommittedFileTakesThePathsPlaceAndOneGivenUpLeavesItAsItWas) {
    const Bytes older = {'o', 'l', 'd'}, newer = {'n', 'e', 'w', 'e', 'r'};
    const struct {
        const char* what;
        bool fileBefore, link;
    } cases[] = {
        {"no file there", false, false},
        {"a file there", true, false},
        {"a link to a file there", true, true},
    };
    const std::string file = TempPath("replaced.wav"), link = TempPath("link.wav");
    for (const auto& c : cases) {
        for (const bool commit : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (commit ? ", committed" : ", given up"));
            fs::remove(file);
            fs::remove(link);
            if (c.fileBefore) {
                WriteTempFile("replaced.wav", older);
                fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            }
            if (c.link) fs::create_symlink(file, link);
            const std::string path = c.link ? link : file;
            {
                FileReplacement replacement;
                CFileException error;
                ASSERT_TRUE(replacement.Open(path, &error)) << error.m_osError;
                replacement.File()->Write(newer.data(), static_cast<uint32_t>(newer.size()));
                if (commit) replacement.Commit();
            }
            if (commit) {
                EXPECT_EQ(ReadFileBytes(path), newer) << "the new file is not in the path's place";
            } else if (c.fileBefore) {
                EXPECT_EQ(ReadFileBytes(path), older) << "the file there was not left as it was";
            } else {
                EXPECT_FALSE(fs::exists(path)) << "a file was left where there was none";
            }
            if (c.link) EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
            if (c.fileBefore) {
                EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
                    << "the file's permissions were not kept";
            }
            EXPECT_EQ(NamedAfter(file), std::set<std::string>{}) << "a temporary was left beside the file";
        }
    }
}

}  // namespace
