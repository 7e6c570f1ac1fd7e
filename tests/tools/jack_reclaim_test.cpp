// The JACK registry clean-up, run before the test scripts start their servers
// and at the end of a run: it frees the place of a dead test server of this
// user of a run that has ended (or of the run named, at that run's end), with
// the segments of its process and the files of its name, and no other place
// or file; and it changes nothing when it cannot take the registry's lock. Each test builds a
// registry, a lock and a folder of its own (tests/tools/jack_registry_fixture.h).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tools/jack_registry_fixture.h"

namespace {

using JackReclaimTest = JackRegistryTest;

// One registry with a place of each kind, each server with its socket (or
// none), its semaphore files and a segment of its process, as the test
// scripts find it before they start their servers: only the dead test
// servers of this user of the runs that have ended are freed, with their
// segments and files; a run still going is left to its own check.
TEST_F(JackReclaimTest, FreesOnlyTheDeadTestServersOfThisUserOfRunsThatHaveEnded) {
    const uid_t me = ::getuid();
    const uid_t other = me + 1;
    const std::string ended = RunEnded(), going = RunGoing(::getppid());
    const struct {
        const char* what;
        uid_t placeUid;
        std::function<std::string(int32_t)> name;  // of a server of that process
        bool runsHere;  // its process runs here (else it has ended)
        int socket;     // 0: none, 1: refuses, 2: listens
        bool freed;
    } places[] = {
        // A server whose process this namespace cannot see but which answers
        // on its socket (another namespace sharing the folder).
        {"a live test server", me, [&](int32_t) { return ScriptServer("mc-ci-", ended); }, false, 2, false},
        {"a dead test server", me, [&](int32_t pid) { return FixtureServer("mc-app-", ended, pid); }, false, 1, true},
        // Killed while it shut down, after it removed its socket.
        {"a dead test server without a socket", me, [&](int32_t) { return ScriptServer("mc-measure-", ended); },
         false, 0, true},
        {"a dead server of another name", me, [](int32_t) { return std::string("default"); }, false, 1, false},
        {"another user's dead test server", other, [&](int32_t pid) { return FixtureServer("mc-live-", ended, pid); },
         false, 1, false},
        // Its process runs here: a server that has taken its place and not
        // yet made its socket, or made it and not yet listens.
        {"a test server starting", me, [&](int32_t pid) { return FixtureServer("mc-live-", ended, pid); }, true, 1,
         false},
        // Its run's own guard or check may be freeing it.
        {"a dead test server of a run still going", me,
         [&](int32_t pid) { return FixtureServer("mc-app-", going, pid); }, false, 1, false},
        {"a name only like a test server's", me, [](int32_t pid) { return "mc-ci-x" + std::to_string(pid); }, false,
         1, false},
    };
    std::vector<std::string> kept, told;
    std::vector<std::string> servers;
    int i = 0;
    for (const auto& p : places) {
        const int32_t pid = p.runsHere ? ::getpid() : DeadPid();
        const std::string server = p.name(pid);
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
    // freed before, by a tool that left them): removed when its run has
    // ended. The other user's server's socket under this user's id as well:
    // whose a place is comes from the place, not from whichever file is there.
    const std::string stray = FixtureServer("mc-live-", ended, DeadPid());
    MakeFile(SemaphoreName(stray, me, "system"));
    told.push_back("jack_reclaim: removed " + dir_ + "/" + SemaphoreName(stray, me, "system") + " of " + stray);
    MakeFile(SemaphoreName(servers[4], me, "system"));
    told.push_back("jack_reclaim: removed " + dir_ + "/" + SemaphoreName(servers[4], me, "system") + " of " + servers[4]);
    MakeSocket(servers[4], me, false);
    told.push_back("jack_reclaim: removed " + dir_ + "/" + SocketName(servers[4], me) + " of " + servers[4]);
    // Files of no test server of an ended run: another name's, JACK's own, a
    // run's still going.
    for (const std::string& f : {SemaphoreName("default2", me, "system"), std::string("jack_db-") + std::to_string(me),
                                 SemaphoreName(ScriptServer("mc-ci-", going), me, "system")}) {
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

// Two test commands on one machine, both still going, each with dead servers
// of a script and of a fixture, their segments and a stray file: the end of
// each run frees its own leftovers and leaves the other's, which that run's
// own check is still to judge.
TEST_F(JackReclaimTest, EachRunFreesOnlyWhatThatRunLeft) {
    const uid_t me = ::getuid();
    const std::string runs[] = {RunGoing(), RunGoing(::getppid())};
    std::vector<int> placesOf[2];
    std::vector<std::string> filesOf[2], told[2];
    int place = 0;
    for (int r = 0; r < 2; ++r) {
        const std::string& run = runs[r];
        for (const std::string& server : {ScriptServer("mc-ci-", run), FixtureServer("mc-app-", run, DeadPid())}) {
            const int32_t pid = DeadPid();
            SetPlace(place, pid, PlaceName(me, server));
            SetSegment(place, pid, me);
            const std::string segment = "jack-" + std::to_string(me) + "-" + std::to_string(place);
            const std::string semaphore = SemaphoreName(server, me, "system");
            MakeFile(semaphore);
            MakeSocket(server, me, false);
            placesOf[r].push_back(place);
            filesOf[r].insert(filesOf[r].end(), {segment, semaphore, SocketName(server, me)});
            const std::string d = std::to_string(pid);
            told[r].push_back("jack_reclaim: freed the place of " + server + " (its server, process " + d +
                              ", has ended)");
            told[r].push_back("jack_reclaim: freed segment " + segment + " of " + server + " (process " + d + ")");
            told[r].push_back("jack_reclaim: removed " + dir_ + "/" + semaphore + " of " + server);
            told[r].push_back("jack_reclaim: removed " + dir_ + "/" + SocketName(server, me) + " of " + server);
            ++place;
        }
        const std::string stray = FixtureServer("mc-live-", run, DeadPid());
        MakeFile(SemaphoreName(stray, me, "a client"));
        filesOf[r].push_back(SemaphoreName(stray, me, "a client"));
        told[r].push_back("jack_reclaim: removed " + dir_ + "/" + SemaphoreName(stray, me, "a client") + " of " + stray);
        std::sort(told[r].begin(), told[r].end());
        std::sort(filesOf[r].begin(), filesOf[r].end());
    }

    // The first run's end: its own freed, the second's kept.
    std::vector<uint8_t> after = Run("jack_reclaim", lockKey_, nullptr, "--run " + runs[0]);
    EXPECT_EQ(OutLines(), told[0]);
    for (int p : placesOf[0]) EXPECT_TRUE(PlaceFree(after, p) && SegmentFree(after, p)) << "place " << p;
    for (int p : placesOf[1]) EXPECT_TRUE(PlaceKept(after, p) && SegmentKept(after, p)) << "place " << p;
    EXPECT_EQ(Files(), filesOf[1]) << "the first run's end freed other than its own";

    // The second run's end, on what the first left: its own freed.
    after = Run("jack_reclaim", lockKey_, nullptr, "--run " + runs[1], false);
    EXPECT_EQ(OutLines(), told[1]);
    for (int p : placesOf[1]) EXPECT_TRUE(PlaceFree(after, p) && SegmentFree(after, p)) << "place " << p;
    EXPECT_EQ(Files(), std::vector<std::string>{}) << "the second run's end left its own";
    EXPECT_EQ(::semctl(lock_, 0, GETVAL), 1);
}

// A server named as the test servers were before their names carried a run
// id (a prefix and a process id) is of the run of the process it names: freed
// once that process has ended, kept while it runs.
TEST_F(JackReclaimTest, AServerNamedWithoutARunIsOfTheRunOfTheProcessItNames) {
    const uid_t me = ::getuid();
    const int32_t ended = DeadPid(), going = ::getppid();
    const std::string servers[] = {"mc-ci-tsan-" + std::to_string(ended), "mc-app-" + std::to_string(going)};
    for (int i = 0; i < 2; ++i) {
        SetPlace(i, DeadPid(), PlaceName(me, servers[i]));
        MakeSocket(servers[i], me, false);
    }
    const std::vector<uint8_t> after = Run("jack_reclaim", lockKey_);
    EXPECT_TRUE(PlaceFree(after, 0)) << servers[0] << ": its process has ended";
    EXPECT_TRUE(PlaceKept(after, 1)) << servers[1] << ": its process runs";
    EXPECT_EQ(Files(), std::vector<std::string>{SocketName(servers[1], me)});
    // Nor at a run's end: a run's end frees only what carries its id.
    EXPECT_TRUE(PlaceKept(Run("jack_reclaim", lockKey_, nullptr, "--run " + RunGoing(going), false), 1));
    EXPECT_EQ(Out(), "");
}

// Without the registry's lock nothing is changed, also over a place it would
// free: no semaphore under the key, or one another process holds.
TEST_F(JackReclaimTest, WritesNothingWithoutTheLock) {
    const int32_t dead = DeadPid();
    const std::string server = FixtureServer("mc-app-", RunEnded(), dead);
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
    const std::string server = FixtureServer("mc-app-", RunEnded(), dead);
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
