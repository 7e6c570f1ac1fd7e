// A file written beside its path and put in the path's place once complete:
// committed, the path holds the new bytes (a link named as the path stays a
// link, and the file it names gets them, made where a link to nothing
// points; an existing file's permissions are kept, and as the superuser its
// owner and its other names); given up (discarded, never committed, or
// discarded with every unfinished one as the process ends), the path is as
// it was. No temporary is left beside it, and one that a killed writer left
// goes at the next write of its file, while a writer still at work keeps its
// own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        {"a link to nothing", false, true},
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
            if (c.link) {
                EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
            }
            if (c.fileBefore) {
                EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
                    << "the file's permissions were not kept";
            }
            EXPECT_EQ(NamedAfter(file), std::set<std::string>{}) << "a temporary was left beside the file";
        }
    }
}

// The whole new content of a file, through a replacement.
void Replace(const std::string& path, const Bytes& bytes) {
    CFileException error;
    ASSERT_TRUE(FileReplacement::WriteWhole(path, bytes.data(), bytes.size(), &error)) << error.m_osError;
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// As the superuser, whom nothing stops from giving a file away: a file of
// another owner keeps its owner, group and permissions, and a file of two
// names is written over in place, so that both names see the new content.
TEST(FileReplacementTest, AFileOfAnotherOwnerAndAHardLinkedPairKeepTheirOwnerAndTheirNames) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to give a file to another owner";
    const Bytes older(100, 7), newer = {'n', 'e', 'w'};
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;

    const std::string owned = WriteTempFile("nobodys.wav", older);
    ASSERT_EQ(::chown(owned.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(::chmod(owned.c_str(), 0640), 0);
    Replace(owned, newer);
    const struct stat after = StatOf(owned);
    EXPECT_EQ(ReadFileBytes(owned), newer);
    EXPECT_EQ(after.st_uid, nobody) << "the file's owner was not kept";
    EXPECT_EQ(after.st_gid, nogroup) << "the file's group was not kept";
    EXPECT_EQ(after.st_mode & 07777, 0640u) << "the file's permissions were not kept";

    const std::string h1 = WriteTempFile("h1.wav", older), h2 = TempPath("h2.wav");
    ASSERT_EQ(::link(h1.c_str(), h2.c_str()), 0);
    ASSERT_EQ(::chown(h1.c_str(), nobody, nogroup), 0);
    const struct stat before = StatOf(h1);
    Replace(h1, newer);
    EXPECT_EQ(ReadFileBytes(h1), newer);
    EXPECT_EQ(ReadFileBytes(h2), newer) << "the other name kept the old content";
    const struct stat one = StatOf(h1), two = StatOf(h2);
    EXPECT_EQ(one.st_ino, before.st_ino) << "the names were split into two files";
    EXPECT_EQ(two.st_ino, before.st_ino);
    EXPECT_EQ(one.st_nlink, 2u);
    EXPECT_EQ(one.st_uid, nobody);
    EXPECT_EQ(NamedAfter(h1), std::set<std::string>{});
    EXPECT_EQ(NamedAfter(h2), std::set<std::string>{});
}

// A file named `name` beside path, removed when the test process ends.
std::string Beside(const std::string& path, const std::string& name, const Bytes& bytes) {
    const std::string made = (fs::path(path).parent_path() / name).string();
    g_tempFiles.paths.push_back(made);
    std::ofstream(made, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return made;
}

TEST(FileReplacementTest, AKilledWritersTemporaryGoesAtTheNextWriteAndNoOtherFileWithIt) {
    const std::string path = WriteTempFile("take.wav", Bytes(100, 7));
    const std::string name = fs::path(path).filename().string();

    // A writer killed outright in the middle of its file.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        FileReplacement replacement;
        if (replacement.Open(path, nullptr)) {
            replacement.File()->Write("half", 4);
            replacement.File()->Flush();
        }
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::set<std::string> killed = NamedAfter(path);
    ASSERT_EQ(killed.size(), 1u) << "the killed writer left no temporary to remove";
    g_tempFiles.paths.push_back((fs::path(path).parent_path() / *killed.begin()).string());

    // Names of other files, and one of the file's temporaries' kind that is a
    // link: kept.
    const std::vector<std::string> others = {
        "." + name + ".bak.123456.tmp",  // a temporary of NAME.bak
        "." + name + ".ABCDEF.tmp",      // not of the digits made
        "." + name + ".12345.tmp",       // five digits
        name + ".123456.tmp",            // not hidden
        "." + name + ".123456.tmp.old",
    };
    for (const std::string& other : others) Beside(path, other, Bytes{'k'});
    const std::string linked = "." + name + ".654321.tmp";
    fs::create_symlink(path, fs::path(path).parent_path() / linked);
    g_tempFiles.paths.push_back((fs::path(path).parent_path() / linked).string());

    // A writer still at work in another process: its temporary is locked.
    const std::string working = "." + name + ".abcdef.tmp";
    const std::string workingPath = Beside(path, working, Bytes{'w'});
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(workingPath.c_str(), O_RDWR);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        char go;
        if (::read(done[0], &go, 1) != 1) ::_exit(1);
        ::_exit(0);
    }
    char ok = 'n';
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    Replace(path, Bytes{'n', 'e', 'w'});
    const std::set<std::string> left = NamedAfter(path);
    EXPECT_EQ(left.count(*killed.begin()), 0u) << "the killed writer's temporary was not removed";
    for (const std::string& other : others) EXPECT_EQ(left.count(other), 1u) << other << " was removed";
    EXPECT_EQ(left.count(linked), 1u) << "a link of a temporary's name was removed";
    EXPECT_EQ(left.count(working), 1u) << "the temporary of a writer at work was removed";
    EXPECT_EQ(ReadFileBytes(path), (Bytes{'n', 'e', 'w'}));

    // Once that writer has ended without finishing, its temporary is a
    // leftover like any other.
    ASSERT_EQ(::write(done[1], "x", 1), 1);
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
    Replace(path, Bytes{'n', 'e', 'w', 'e', 'r'});
    EXPECT_EQ(NamedAfter(path).count(working), 0u) << "the temporary of a writer that ended was not removed";
}

TEST(FileReplacementTest, TwoWritersOfOneFileKeepEachOthersTemporary) {
    const std::string path = WriteTempFile("song.mcs", Bytes(10, 1));
    FileReplacement first, second;
    ASSERT_TRUE(first.Open(path, nullptr));
    first.File()->Write("first", 5);
    ASSERT_TRUE(second.Open(path, nullptr));
    second.File()->Write("second", 6);
    EXPECT_EQ(NamedAfter(path).size(), 2u) << "the second writer removed the first one's temporary";
    first.Commit();
    EXPECT_EQ(ReadFileBytes(path), (Bytes{'f', 'i', 'r', 's', 't'}));
    second.Commit();
    EXPECT_EQ(ReadFileBytes(path), (Bytes{'s', 'e', 'c', 'o', 'n', 'd'}));
    EXPECT_EQ(NamedAfter(path), std::set<std::string>{});
}

// The process ends with files still being written (an export the quit came
// in the middle of): each unfinished temporary goes, the paths stay as they
// were; a replacement whose temporary went cannot commit, and later ones
// work as before.
TEST(FileReplacementTest, TheUnfinishedOnesAreDiscardedAsTheProcessEnds) {
    const std::string existing = WriteTempFile("existing.wav", Bytes(100, 7));
    const std::string fresh = TempPath("fresh.wav");
    const std::string linked = WriteTempFile("linked.wav", Bytes(100, 7)), other = TempPath("other.wav");
    ASSERT_EQ(::link(linked.c_str(), other.c_str()), 0);  // written over in place
    FileReplacement onto, made, over, finished;
    ASSERT_TRUE(onto.Open(existing, nullptr));
    ASSERT_TRUE(made.Open(fresh, nullptr));
    ASSERT_TRUE(over.Open(linked, nullptr));
    ASSERT_TRUE(finished.Open(TempPath("finished.wav"), nullptr));
    for (FileReplacement* r : {&onto, &made, &over, &finished}) r->File()->Write("new", 3);
    finished.Commit();
    ASSERT_EQ(NamedAfter(existing).size(), 1u);
    ASSERT_EQ(NamedAfter(fresh).size(), 1u);

    DiscardUnfinishedReplacements();
    EXPECT_EQ(NamedAfter(existing), std::set<std::string>{}) << "a temporary was left beside the file";
    EXPECT_EQ(NamedAfter(fresh), std::set<std::string>{}) << "a temporary was left where there was no file";
    EXPECT_EQ(ReadFileBytes(existing), Bytes(100, 7));
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(ReadFileBytes(TempPath("finished.wav")), (Bytes{'n', 'e', 'w'})) << "a finished file was touched";
    EXPECT_EQ(NamedAfter(linked), std::set<std::string>{});
    EXPECT_THROW(onto.Commit(), CFileException);
    EXPECT_THROW(over.Commit(), CFileException);
    EXPECT_EQ(ReadFileBytes(existing), Bytes(100, 7));
    EXPECT_EQ(ReadFileBytes(linked), Bytes(100, 7)) << "a file of two names was written over after all";

    Replace(fresh, Bytes{'l', 'a', 't', 'e', 'r'});
    EXPECT_EQ(ReadFileBytes(fresh), (Bytes{'l', 'a', 't', 'e', 'r'}));
}

}  // namespace
