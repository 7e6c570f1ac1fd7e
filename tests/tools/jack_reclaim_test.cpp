// The JACK registry clean-up run before the test scripts start their servers:
// it frees the place of a dead test server of this user and no other place,
// and writes nothing when it cannot take the registry's lock. Each test builds
// a registry file of JACK's layout, a lock semaphore and the servers' sockets
// in a folder of its own, so the machine's registry is never touched.
#include <gtest/gtest.h>
#include <sys/sem.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// JACK's registry as a server finds it: a header of six words (magic "JACK",
// protocol, kind of memory, size, header length 24 + 8 x 264 = 2136, segment
// entry length 268), eight server places of 264 bytes (a process id, then a
// 257-byte name "jack-UID:SERVER:", padded), then the segment entries.
constexpr size_t kPlace = 264;
constexpr size_t kFirstPlace = 24;
constexpr size_t kRegistrySize = 70744;

class JackReclaimTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/mc-reclaim-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        registry_.assign(kRegistrySize, 0);
        const uint32_t header[6] = {0x4A41434B, 0, 1, kRegistrySize, 2136, 268};
        std::memcpy(registry_.data(), header, sizeof header);
        MakeLock();
    }

    // A lock semaphore of the test's own under an unused key, free (1).
    void MakeLock() {
        for (key_t key = 0x4D430000 + (::getpid() & 0xFFFF) * 8;; ++key) {
            lock_ = ::semget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
            if (lock_ >= 0) {
                lockKey_ = key;
                break;
            }
            ASSERT_EQ(errno, EEXIST) << std::strerror(errno);
        }
        ASSERT_EQ(::semctl(lock_, 0, SETVAL, 1), 0);
    }

    void TearDown() override {
        for (int fd : listening_) ::close(fd);
        if (lock_ >= 0) ::semctl(lock_, 0, IPC_RMID);
        fs::remove_all(dir_);
    }

    void SetPlace(int i, int32_t pid, const std::string& name) {
        std::memcpy(&registry_[kFirstPlace + i * kPlace], &pid, 4);
        std::memcpy(&registry_[kFirstPlace + i * kPlace + 4], name.c_str(), name.size() + 1);
    }

    // A server's socket as JACK names it, that a client can connect to (the
    // server runs) or that refuses (the server was killed and left it).
    std::string SocketPath(const std::string& server, uid_t uid) const {
        return dir_ + "/jack_" + server + "_" + std::to_string(uid) + "_0";
    }
    void MakeSocket(const std::string& server, uid_t uid, bool listening) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = SocketPath(server, uid);
        ASSERT_LT(path.size(), sizeof addr.sun_path);
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
        if (listening) {
            ASSERT_EQ(::listen(fd, 4), 0);
            listening_.push_back(fd);
        } else {
            ::close(fd);  // the file stays; nothing listens on it
        }
    }

    // The id of a process that has ended.
    static int32_t DeadPid() {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }

    // Writes the registry, runs the tool on it with `lockKey` and returns the
    // registry as the tool left it.
    std::vector<uint8_t> Run(key_t lockKey) {
        const std::string file = dir_ + "/jack-shm-registry";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(registry_.data()),
                                                    static_cast<std::streamsize>(registry_.size()));
        const std::string command = std::string(MC_TOOLS_DIR) + "/jack_reclaim --registry " + file +
                                    " --lock-key " + std::to_string(lockKey) + " --sockets " + dir_ + " >" + dir_ +
                                    "/out 2>" + dir_ + "/err";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the tool failed: " << Text("err");
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string Text(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string dir_;
    std::vector<uint8_t> registry_;
    std::vector<int> listening_;
    int lock_ = -1;
    key_t lockKey_ = 0;
};

std::string PlaceName(uid_t uid, const std::string& server) {
    return "jack-" + std::to_string(uid) + ":" + server + ":";
}

// One registry with a place of each kind; only the dead test server of this
// user is freed, the rest of the file stays as it was.
TEST_F(JackReclaimTest, FreesOnlyTheDeadTestServersOfThisUser) {
    const uid_t me = ::getuid();
    const uid_t other = me + 1;
    const int32_t dead = DeadPid();
    const struct {
        const char* what;
        uid_t placeUid;
        std::string server;
        int32_t pid;
        int socket;  // 0: none, 1: refuses, 2: listens
        bool freed;
    } places[] = {
        // A server whose process this namespace cannot see but which answers
        // on its socket (another namespace sharing the folder).
        {"a live test server", me, "mc-ci-" + std::to_string(dead), dead, 2, false},
        {"a dead test server", me, "mc-app-" + std::to_string(dead), dead, 1, true},
        {"a dead server of another name", me, "default", dead, 1, false},
        {"another user's dead test server", other, "mc-ci-tsan-" + std::to_string(dead), dead, 1, false},
        // Its process runs here: a server that has taken its place and not
        // yet made its socket, or made it and not yet listens.
        {"a test server starting", me, "mc-live-" + std::to_string(::getpid()), ::getpid(), 1, false},
        {"a test server without a socket", me, "mc-measure-" + std::to_string(dead), dead, 0, false},
        {"a name only like a test server's", me, "mc-ci-x" + std::to_string(dead), dead, 1, false},
    };
    int i = 0;
    for (const auto& p : places) {
        SetPlace(i++, p.pid, PlaceName(p.placeUid, p.server));
        if (p.socket != 0) MakeSocket(p.server, p.placeUid, p.socket == 2);
    }
    // The other user's socket under this user's id as well: whose a place is
    // comes from the place, not from whichever socket is there.
    MakeSocket(places[3].server, me, false);

    const std::vector<uint8_t> after = Run(lockKey_);
    ASSERT_EQ(after.size(), registry_.size());
    i = 0;
    for (const auto& p : places) {
        SCOPED_TRACE(p.what);
        const size_t at = kFirstPlace + i * kPlace;
        if (p.freed) {
            EXPECT_TRUE(std::all_of(after.begin() + at, after.begin() + at + kPlace, [](uint8_t b) { return b == 0; }))
                << "the place was not emptied";
        } else {
            EXPECT_TRUE(std::equal(after.begin() + at, after.begin() + at + kPlace, registry_.begin() + at))
                << "the place was changed";
        }
        ++i;
    }
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + kFirstPlace, registry_.begin())) << "the header changed";
    const std::string d = std::to_string(dead);
    EXPECT_EQ(Text("out"), "jack_reclaim: freed the place of mc-app-" + d + " (its server, process " + d +
                               ", does not answer)\n");
    // The tool gave the lock back.
    EXPECT_EQ(::semctl(lock_, 0, GETVAL), 1);
}

// Without the registry's lock nothing is written, also over a place it would
// free: no semaphore under the key, or one another process holds.
TEST_F(JackReclaimTest, WritesNothingWithoutTheLock) {
    const int32_t dead = DeadPid();
    const std::string server = "mc-app-" + std::to_string(dead);
    SetPlace(0, dead, PlaceName(::getuid(), server));
    MakeSocket(server, ::getuid(), false);

    ASSERT_EQ(::semctl(lock_, 0, IPC_RMID), 0);
    const key_t noSemaphore = lockKey_;
    lock_ = -1;
    EXPECT_EQ(Run(noSemaphore), registry_) << "written without a lock semaphore";
    EXPECT_NE(Text("err").find("cannot lock the JACK registry"), std::string::npos) << Text("err");

    MakeLock();  // a new semaphore, then taken as another holder would
    ASSERT_EQ(::semctl(lock_, 0, SETVAL, 0), 0);
    EXPECT_EQ(Run(lockKey_), registry_) << "written while another process held the lock";
    EXPECT_NE(Text("err").find("cannot lock the JACK registry"), std::string::npos) << Text("err");
}

// A registry of another layout (another header length) is left alone.
TEST_F(JackReclaimTest, LeavesARegistryOfAnotherLayoutAlone) {
    const int32_t dead = DeadPid();
    const std::string server = "mc-app-" + std::to_string(dead);
    SetPlace(0, dead, PlaceName(::getuid(), server));
    MakeSocket(server, ::getuid(), false);
    const uint32_t otherLength = 2136 + 8;
    std::memcpy(&registry_[16], &otherLength, 4);
    EXPECT_EQ(Run(lockKey_), registry_);
    EXPECT_NE(Text("err").find("another layout"), std::string::npos) << Text("err");
}

}  // namespace
