// The test command's last check of JACK's registry: it names each place,
// segment and file that dead test servers of this user left in its own run
// (--run), never another run's, exits 1 when there is any and 0 when there is
// none, and changes nothing. Each test builds a registry, a lock and a folder
// of its own (tests/tools/jack_registry_fixture.h).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tools/jack_registry_fixture.h"

namespace {

using JackLeftoversTest = JackRegistryTest;

// Servers of each kind, each with its socket (or none), its semaphore files
// and a segment of its process: the dead test servers of this user of the
// run checked are named with all they left, and nothing else is; nothing is
// changed.
TEST_F(JackLeftoversTest, NamesWhatDeadTestServersOfItsRunLeftAndChangesNothing) {
    const uid_t me = ::getuid();
    const std::string run = RunGoing(), other = RunGoing(::getppid());
    const struct {
        const char* what;
        uid_t placeUid;
        std::function<std::string(int32_t)> name;  // of a server of that process
        bool runsHere;
        int socket;  // 0: none, 1: refuses, 2: listens
        bool left;
    } places[] = {
        {"a live test server in another namespace", me, [&](int32_t) { return ScriptServer("mc-ci-", run); }, false, 2,
         false},
        {"a dead test server", me, [&](int32_t pid) { return FixtureServer("mc-app-", run, pid); }, false, 1, true},
        {"a dead test server without a socket", me, [&](int32_t pid) { return FixtureServer("mc-live-", run, pid); },
         false, 0, true},
        {"a test server running here", me, [&](int32_t) { return ScriptServer("mc-measure-", run); }, true, 1, false},
        {"a dead server of another name", me, [](int32_t) { return std::string("default"); }, false, 1, false},
        {"another user's dead test server", me + 1, [&](int32_t pid) { return FixtureServer("mc-app-", run, pid); },
         false, 0, false},
        {"a dead test server of another run", me, [&](int32_t pid) { return FixtureServer("mc-app-", other, pid); },
         false, 1, false},
        {"a dead test server named without a run", me,
         [](int32_t pid) { return "mc-live-" + std::to_string(pid); }, false, 1, false},
    };
    std::vector<std::string> told;
    int i = 0;
    for (const auto& p : places) {
        const int32_t pid = p.runsHere ? ::getpid() : DeadPid();
        const std::string server = p.name(pid);
        SetPlace(i, pid, PlaceName(p.placeUid, server));
        SetSegment(i, pid, p.placeUid);
        const std::string semaphore = SemaphoreName(server, p.placeUid, "system");
        MakeFile(semaphore);
        if (p.socket != 0) MakeSocket(server, p.placeUid, p.socket == 2);
        if (p.left) {
            const std::string d = std::to_string(pid);
            told.push_back("jack_leftovers: " + server + ": its place in the registry (its process " + d + " has ended)");
            told.push_back("jack_leftovers: " + server + ": segment jack-" + std::to_string(me) + "-" +
                           std::to_string(i) + " of its process " + d + " in the registry");
            told.push_back("jack_leftovers: " + server + ": " + dir_ + "/" + semaphore);
            if (p.socket != 0) told.push_back("jack_leftovers: " + server + ": " + dir_ + "/" + SocketName(server, me));
        }
        ++i;
    }
    // Test servers' files that no place carries: the run's, and another
    // run's.
    const std::string stray = FixtureServer("mc-app-", run, DeadPid());
    MakeFile(SemaphoreName(stray, me, "a client"));
    told.push_back("jack_leftovers: " + stray + ": " + dir_ + "/" + SemaphoreName(stray, me, "a client"));
    MakeFile(SemaphoreName(ScriptServer("mc-ci-", other), me, "a client"));
    const std::vector<std::string> files = Files();

    int status = -1;
    EXPECT_EQ(Run("jack_leftovers", lockKey_, &status, "--run " + run), registry_) << "the check changed the registry";
    EXPECT_EQ(status, 1) << "leftovers found, but not failed on: " << Out() << Err();
    std::sort(told.begin(), told.end());
    EXPECT_EQ(OutLines(), told);
    EXPECT_EQ(Files(), files) << "the check removed files";
    EXPECT_EQ(::semctl(lock_, 0, GETVAL), 1) << "the lock was not given back";
}

// Two test commands on one machine, each with a dead server of a script and
// of a fixture and a stray file: each run's check names its own leftovers
// and fails on them, never on the other run's.
TEST_F(JackLeftoversTest, EachRunsCheckNamesOnlyWhatThatRunLeft) {
    const uid_t me = ::getuid();
    const std::string runs[] = {RunGoing(), RunGoing(::getppid())};
    std::vector<std::string> told[2];
    int place = 0;
    for (int r = 0; r < 2; ++r) {
        const std::string& run = runs[r];
        for (const std::string& server : {ScriptServer("mc-ci-", run), FixtureServer("mc-app-", run, DeadPid())}) {
            const int32_t pid = DeadPid();
            SetPlace(place, pid, PlaceName(me, server));
            MakeFile(SemaphoreName(server, me, "system"));
            MakeSocket(server, me, false);
            told[r].push_back("jack_leftovers: " + server + ": its place in the registry (its process " +
                              std::to_string(pid) + " has ended)");
            told[r].push_back("jack_leftovers: " + server + ": " + dir_ + "/" + SemaphoreName(server, me, "system"));
            told[r].push_back("jack_leftovers: " + server + ": " + dir_ + "/" + SocketName(server, me));
            ++place;
        }
        const std::string stray = FixtureServer("mc-live-", run, DeadPid());
        MakeFile(SemaphoreName(stray, me, "a client"));
        told[r].push_back("jack_leftovers: " + stray + ": " + dir_ + "/" + SemaphoreName(stray, me, "a client"));
        std::sort(told[r].begin(), told[r].end());
    }
    const std::vector<std::string> files = Files();
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE("the check of run " + runs[r]);
        int status = -1;
        EXPECT_EQ(Run("jack_leftovers", lockKey_, &status, "--run " + runs[r]), registry_);
        EXPECT_EQ(status, 1) << Out() << Err();
        EXPECT_EQ(OutLines(), told[r]);
        EXPECT_EQ(Files(), files);
    }
    // Both runs still go: a check of the runs that have ended names neither.
    int status = -1;
    Run("jack_leftovers", lockKey_, &status);
    EXPECT_EQ(status, 0) << Out() << Err();
    EXPECT_EQ(Out(), "");
    // A run id of another form is refused.
    Run("jack_leftovers", lockKey_, &status, "--run mc-ci-1");
    EXPECT_EQ(status, 2) << Out() << Err();
}

// Live servers, another user's and another name's dead ones, and JACK's own
// files: nothing to name, exit 0.
TEST_F(JackLeftoversTest, PassesWhereNothingOfADeadTestServerIsLeft) {
    const uid_t me = ::getuid();
    const std::string run = RunGoing();
    const std::string live = FixtureServer("mc-live-", run, ::getpid());
    SetPlace(0, ::getpid(), PlaceName(me, live));
    SetSegment(0, ::getpid(), me);
    MakeSocket(live, me, true);
    MakeFile(SemaphoreName(live, me, "system"));
    const int32_t dead = DeadPid();
    SetPlace(1, dead, PlaceName(me, "default"));
    SetSegment(1, dead, me);
    MakeFile(SemaphoreName("default", me, "system"));
    SetPlace(2, dead, PlaceName(me + 1, FixtureServer("mc-app-", run, dead)));
    MakeFile("jack_db-" + std::to_string(me));
    int status = -1;
    Run("jack_leftovers", lockKey_, &status, "--run " + run);
    EXPECT_EQ(status, 0) << Out() << Err();
    EXPECT_EQ(Out(), "");
}

// A check that cannot read the registry under its lock (here: no lock
// semaphore under the key) cannot tell: it says so and fails, rather than
// pass unseen.
TEST_F(JackLeftoversTest, CannotTellWithoutTheLock) {
    const int32_t dead = DeadPid();
    const std::string run = RunGoing();
    SetPlace(0, dead, PlaceName(::getuid(), FixtureServer("mc-app-", run, dead)));
    ASSERT_EQ(::semctl(lock_, 0, IPC_RMID), 0);
    lock_ = -1;
    int status = -1;
    Run("jack_leftovers", lockKey_, &status, "--run " + run);
    EXPECT_EQ(status, 2);
    EXPECT_NE(Err().find("cannot lock the JACK registry"), std::string::npos) << Err();
}

}  // namespace
