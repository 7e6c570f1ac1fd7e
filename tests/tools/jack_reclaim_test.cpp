// The JACK registry clean-up run before the test scripts start their servers:
// it frees the place of a dead test server of this user, with the segments of
// its process and the files of its name, and no other place or file; and it
// changes nothing when it cannot take the registry's lock. Each test builds a
// registry, a lock and a folder of its own (tests/tools/jack_registry_fixture.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/jack_registry_fixture.h"

namespace {

using JackReclaimTest = JackRegistryTest;

// One registry with a place of each kind, each server with its socket (or
// none), its semaphore files and a segment of its process; only the dead
// test servers of this user are freed, with their segments and files.
TEST_F(JackReclaimTest, FreesOnlyTheDeadTestServersOfThisUser) {
    const uid_t me = ::getuid();
    const uid_t other = me + 1;
    const struct {
        const char* what;
        uid_t placeUid;
        std::string prefix;
        bool runsHere;  // its process runs here (else it has ended)
        int socket;     // 0: none, 1: refuses, 2: listens
        bool freed;
    } places[] = {
        // A server whose process this namespace cannot see but which answers
        // on its socket (another namespace sharing the folder).
        {"a live test server", me, "mc-ci-", false, 2, false},
        {"a dead test server", me, "mc-app-", false, 1, true},
        // Killed while it shut down, after it removed its socket.
        {"a dead test server without a socket", me, "mc-measure-", false, 0, true},
        {"a dead server of another name", me, "default", false, 1, false},
        {"another user's dead test server", other, "mc-ci-tsan-", false, 1, false},
        // Its process runs here: a server that has taken its place and not
        // yet made its socket, or made it and not yet listens.
        {"a test server starting", me, "mc-live-", true, 1, false},
        {"a name only like a test server's", me, "mc-ci-x", false, 1, false},
    };
    std::vector<std::string> kept, told;
    std::vector<std::string> servers;
    int i = 0;
    for (const auto& p : places) {
        const int32_t pid = p.runsHere ? ::getpid() : DeadPid();
        const std::string server = p.prefix == "default" ? p.prefix : p.prefix + std::to_string(pid);
        servers.push_back(server);
        SetPlace(i, pid, PlaceName(p.placeUid, server));
        SetSegment(i, pid, p.placeUid);
        std::vector<std::string> files = {"jack-" + std::to_string(p.placeUid) + "-" + std::to_string(i),
                                          SemaphoreName(server, p.placeUid, "system"),
                                          SemaphoreName(server, p.placeUid, "a client")};
        MakeFile(files[1]);
        MakeFile(files[2]);
        if (p.socket != 0) {
            MakeSocket(server, p.placeUid, p.socket == 2);
            files.push_back(SocketName(server, p.placeUid));
        }
        if (p.freed) {
            const std::string d = std::to_string(pid);
            told.push_back("jack_reclaim: freed the place of " + server + " (its server, process " + d + ", has ended)");
            told.push_back("jack_reclaim: freed segment " + files[0] + " of " + server + " (process " + d + ")");
            for (size_t f = 1; f < files.size(); ++f)
                told.push_back("jack_reclaim: removed " + dir_ + "/" + files[f] + " of " + server);
        } else {
            kept.insert(kept.end(), files.begin(), files.end());
        }
        ++i;
    }
    // Files of a test server's name that no place carries (its place was
    // freed before, by a tool that left them): removed. The other user's
    // server's socket under this user's id as well: whose a place is comes
    // from the place, not from whichever file is there.
    const std::string stray = "mc-live-" + std::to_string(DeadPid());
    MakeFile(SemaphoreName(stray, me, "system"));
    told.push_back("jack_reclaim: removed " + dir_ + "/" + SemaphoreName(stray, me, "system") + " of " + stray);
    MakeFile(SemaphoreName(servers[4], me, "system"));
    told.push_back("jack_reclaim: removed " + dir_ + "/" + SemaphoreName(servers[4], me, "system") + " of " + servers[4]);
    MakeSocket(servers[4], me, false);
    told.push_back("jack_reclaim: removed " + dir_ + "/" + SocketName(servers[4], me) + " of " + servers[4]);
    // Files of no test server: another name's, JACK's own.
    for (const std::string& f : {SemaphoreName("default2", me, "system"), std::string("jack_db-") + std::to_string(me)}) {
        MakeFile(f);
        kept.push_back(f);
    }

    const std::vector<uint8_t> after = Run("jack_reclaim", lockKey_);
    ASSERT_EQ(after.size(), registry_.size());
    i = 0;
    for (const auto& p : places) {
        SCOPED_TRACE(p.what);
        if (p.freed) {
            EXPECT_TRUE(PlaceFree(after, i)) << "the place was not emptied";
            EXPECT_TRUE(SegmentFree(after, i)) << "its process's segment entry was not freed";
        } else {
            EXPECT_TRUE(PlaceKept(after, i)) << "the place was changed";
            EXPECT_TRUE(SegmentKept(after, i)) << "the segment entry was changed";
        }
        ++i;
    }
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + kFirstPlace, registry_.begin())) << "the header changed";
    for (int s = int(std::size(places)); s < 256; ++s) EXPECT_TRUE(SegmentKept(after, s)) << "segment entry " << s;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Files(), kept) << "files removed that were not the dead test servers', or theirs left";
    std::sort(told.begin(), told.end());
    EXPECT_EQ(OutLines(), told);
    // The tool gave the lock back.
    EXPECT_EQ(::semctl(lock_, 0, GETVAL), 1);
}

// Without the registry's lock nothing is changed, also over a place it would
// free: no semaphore under the key, or one another process holds.
TEST_F(JackReclaimTest, WritesNothingWithoutTheLock) {
    const int32_t dead = DeadPid();
    const std::string server = "mc-app-" + std::to_string(dead);
    SetPlace(0, dead, PlaceName(::getuid(), server));
    SetSegment(0, dead, ::getuid());
    MakeSocket(server, ::getuid(), false);
    MakeFile(SemaphoreName(server, ::getuid(), "system"));
    const std::vector<std::string> files = Files();

    ASSERT_EQ(::semctl(lock_, 0, IPC_RMID), 0);
    const key_t noSemaphore = lockKey_;
    lock_ = -1;
    EXPECT_EQ(Run("jack_reclaim", noSemaphore), registry_) << "written without a lock semaphore";
    EXPECT_NE(Err().find("cannot lock the JACK registry"), std::string::npos) << Err();
    EXPECT_EQ(Files(), files) << "files removed without a lock semaphore";

    MakeLock();  // a new semaphore, then taken as another holder would
    ASSERT_EQ(::semctl(lock_, 0, SETVAL, 0), 0);
    EXPECT_EQ(Run("jack_reclaim", lockKey_), registry_) << "written while another process held the lock";
    EXPECT_NE(Err().find("cannot lock the JACK registry"), std::string::npos) << Err();
    EXPECT_EQ(Files(), files) << "files removed while another process held the lock";
}

// A registry of another layout (another header length) is left alone.
TEST_F(JackReclaimTest, LeavesARegistryOfAnotherLayoutAlone) {
    const int32_t dead = DeadPid();
    const std::string server = "mc-app-" + std::to_string(dead);
    SetPlace(0, dead, PlaceName(::getuid(), server));
    MakeSocket(server, ::getuid(), false);
    const std::vector<std::string> files = Files();
    const uint32_t otherLength = 2136 + 8;
    std::memcpy(&registry_[16], &otherLength, 4);
    EXPECT_EQ(Run("jack_reclaim", lockKey_), registry_);
    EXPECT_NE(Err().find("another layout"), std::string::npos) << Err();
    EXPECT_EQ(Files(), files);
}

}  // namespace
