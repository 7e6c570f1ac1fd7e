// The test command's last check of JACK's registry: it names each place,
// segment and file that dead test servers of this user left, exits 1 when
// there is any and 0 when there is none, and changes nothing. Each test
// builds a registry, a lock and a folder of its own
// (tests/tools/jack_registry_fixture.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/jack_registry_fixture.h"

namespace {

using JackLeftoversTest = JackRegistryTest;

// Servers of each kind, each with its socket (or none), its semaphore files
// and a segment of its process: the dead test servers of this user are named
// with all they left, and nothing else is; nothing is changed.
TEST_F(JackLeftoversTest, NamesWhatDeadTestServersOfThisUserLeftAndChangesNothing) {
    const uid_t me = ::getuid();
    const struct {
        const char* what;
        uid_t placeUid;
        std::string prefix;
        bool runsHere;
        int socket;  // 0: none, 1: refuses, 2: listens
        bool left;
    } places[] = {
        {"a live test server in another namespace", me, "mc-ci-", false, 2, false},
        {"a dead test server", me, "mc-app-", false, 1, true},
        {"a dead test server without a socket", me, "mc-live-", false, 0, true},
        {"a test server running here", me, "mc-measure-", true, 1, false},
        {"a dead server of another name", me, "default", false, 1, false},
        {"another user's dead test server", me + 1, "mc-ci-tsan-", false, 0, false},
    };
    std::vector<std::string> told;
    int i = 0;
    for (const auto& p : places) {
        const int32_t pid = p.runsHere ? ::getpid() : DeadPid();
        const std::string server = p.prefix == "default" ? p.prefix : p.prefix + std::to_string(pid);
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
    // A test server's files that no place carries.
    const std::string stray = "mc-ci-" + std::to_string(DeadPid());
    MakeFile(SemaphoreName(stray, me, "a client"));
    told.push_back("jack_leftovers: " + stray + ": " + dir_ + "/" + SemaphoreName(stray, me, "a client"));
    const std::vector<std::string> files = Files();

    int status = -1;
    EXPECT_EQ(Run("jack_leftovers", lockKey_, &status), registry_) << "the check changed the registry";
    EXPECT_EQ(status, 1) << "leftovers found, but not failed on: " << Out() << Err();
    std::sort(told.begin(), told.end());
    EXPECT_EQ(OutLines(), told);
    EXPECT_EQ(Files(), files) << "the check removed files";
    EXPECT_EQ(::semctl(lock_, 0, GETVAL), 1) << "the lock was not given back";
}

// Live servers, another user's and another name's dead ones, and JACK's own
// files: nothing to name, exit 0.
TEST_F(JackLeftoversTest, PassesWhereNothingOfADeadTestServerIsLeft) {
    const uid_t me = ::getuid();
    const std::string live = "mc-live-" + std::to_string(::getpid());
    SetPlace(0, ::getpid(), PlaceName(me, live));
    SetSegment(0, ::getpid(), me);
    MakeSocket(live, me, true);
    MakeFile(SemaphoreName(live, me, "system"));
    const int32_t dead = DeadPid();
    SetPlace(1, dead, PlaceName(me, "default"));
    SetSegment(1, dead, me);
    MakeFile(SemaphoreName("default", me, "system"));
    SetPlace(2, dead, PlaceName(me + 1, "mc-app-" + std::to_string(dead)));
    MakeFile("jack_db-" + std::to_string(me));
    int status = -1;
    Run("jack_leftovers", lockKey_, &status);
    EXPECT_EQ(status, 0) << Out() << Err();
    EXPECT_EQ(Out(), "");
}

// A check that cannot read the registry under its lock (here: no lock
// semaphore under the key) cannot tell: it says so and fails, rather than
// pass unseen.
TEST_F(JackLeftoversTest, CannotTellWithoutTheLock) {
    const int32_t dead = DeadPid();
    SetPlace(0, dead, PlaceName(::getuid(), "mc-app-" + std::to_string(dead)));
    ASSERT_EQ(::semctl(lock_, 0, IPC_RMID), 0);
    lock_ = -1;
    int status = -1;
    Run("jack_leftovers", lockKey_, &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(Err().find("cannot lock the JACK registry"), std::string::npos) << Err();
}

}  // namespace
