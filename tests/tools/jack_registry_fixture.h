// A JACK registry and the folder beside it, made for one test: a registry
// file of JACK's layout, a lock semaphore under an unused key, and the files
// servers keep in the folder (sockets that listen or refuse, semaphore files,
// segment files), all in a folder of the test's own, so the machine's
// registry is never touched. Runs a tool on them and returns what it left.
#pragma once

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
#include <sstream>
#include <string>
#include <vector>

#include "tools/jack_registry.h"
#include "tests/run_id.h"

// The registry as a server finds it: the header (magic "JACK", protocol,
// kind of memory, size, header length, segment entry length), eight server
// places of 264 bytes (a process id, then a 257-byte name "jack-UID:SERVER:",
// padded), then 256 segment entries of 268 bytes (an index, the allocating
// process, the size, the name "/jack-UID-N").
class JackRegistryTest : public ::testing::Test {
protected:
    static constexpr size_t kPlace = 264;
    static constexpr size_t kFirstPlace = 24;
    static constexpr size_t kFirstSegment = 2136;
    static constexpr size_t kSegment = 268;
    static constexpr size_t kRegistrySize = 70744;
    static_assert(kRegistrySize == jack_registry::kRegistrySize);

    void SetUp() override {
        std::string dir = "/tmp/" + RunName("registry") + "-XXXXXX";
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        dir_ = dir;
        registry_.assign(kRegistrySize, 0);
        const uint32_t header[6] = {0x4A41434B, 0, 1, kRegistrySize, 2136, 268};
        std::memcpy(registry_.data(), header, sizeof header);
        for (int16_t i = 0; i < 256; ++i) std::memcpy(&registry_[kFirstSegment + size_t(i) * kSegment], &i, 2);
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
        // The tool's output lies beside the folder (a path through the folder
        // would no longer resolve once the folder is gone).
        std::filesystem::remove(Beside(".out"));
        std::filesystem::remove(Beside(".err"));
        std::filesystem::remove_all(dir_);
    }

    static std::string PlaceName(uid_t uid, const std::string& server) {
        return "jack-" + std::to_string(uid) + ":" + server + ":";
    }
    void SetPlace(int i, int32_t pid, const std::string& name) {
        std::memcpy(&registry_[kFirstPlace + i * kPlace], &pid, 4);
        std::memcpy(&registry_[kFirstPlace + i * kPlace + 4], name.c_str(), name.size() + 1);
    }
    // Segment entry i given to process `pid`, and its file, as JACK names
    // them ("/jack-UID-i" in the registry, jack-UID-i in the folder).
    void SetSegment(int i, int32_t pid, uid_t uid) {
        const std::string id = "/jack-" + std::to_string(uid) + "-" + std::to_string(i);
        const uint32_t size = 1196;
        const size_t at = kFirstSegment + size_t(i) * kSegment;
        std::memcpy(&registry_[at + 4], &pid, 4);
        std::memcpy(&registry_[at + 8], &size, 4);
        std::memcpy(&registry_[at + 12], id.c_str(), id.size() + 1);
        MakeFile(id.substr(1));
    }
    bool SegmentFree(const std::vector<uint8_t>& registry, int i) const {
        const size_t at = kFirstSegment + size_t(i) * kSegment;
        return std::all_of(registry.begin() + long(at) + 4, registry.begin() + long(at + kSegment),
                           [](uint8_t b) { return b == 0; }) &&
               std::equal(registry.begin() + long(at), registry.begin() + long(at) + 2, registry_.begin() + long(at));
    }
    bool SegmentKept(const std::vector<uint8_t>& registry, int i) const {
        const size_t at = kFirstSegment + size_t(i) * kSegment;
        return std::equal(registry.begin() + long(at), registry.begin() + long(at + kSegment),
                          registry_.begin() + long(at));
    }
    bool PlaceFree(const std::vector<uint8_t>& registry, int i) const {
        const size_t at = kFirstPlace + size_t(i) * kPlace;
        return std::all_of(registry.begin() + long(at), registry.begin() + long(at + kPlace),
                           [](uint8_t b) { return b == 0; });
    }
    bool PlaceKept(const std::vector<uint8_t>& registry, int i) const {
        const size_t at = kFirstPlace + size_t(i) * kPlace;
        return std::equal(registry.begin() + long(at), registry.begin() + long(at + kPlace),
                          registry_.begin() + long(at));
    }

    // A server's socket as JACK names it, that a client can connect to (the
    // server runs) or that refuses (the server died and left it).
    std::string SocketName(const std::string& server, uid_t uid) const {
        return "jack_" + server + "_" + std::to_string(uid) + "_0";
    }
    void MakeSocket(const std::string& server, uid_t uid, bool listening) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = dir_ + "/" + SocketName(server, uid);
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
    // The semaphore files of a server and its clients, as JACK names them.
    static std::string SemaphoreName(const std::string& server, uid_t uid, const std::string& client) {
        return "jack_sem." + std::to_string(uid) + "_" + server + "_" + client;
    }
    void MakeFile(const std::string& name) { std::ofstream(dir_ + "/" + name) << "file"; }

    // The id of a process that has ended (a new one at each call).
    static int32_t DeadPid() {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }

    // A test run's id (tools/jack_registry.h): of a run still going, which
    // process `by` (running: this one, or the one that started it) began,
    // or of one whose process has ended.
    static std::string RunGoing(pid_t by = ::getpid()) { return "r" + std::to_string(by) + "t1700000000"; }
    static std::string RunEnded() { return "r" + std::to_string(DeadPid()) + "t1700000000"; }
    // The names of run `run`'s test servers: a script's, and a fixture's
    // started by test process `pid`.
    static std::string ScriptServer(const std::string& prefix, const std::string& run) { return prefix + run; }
    static std::string FixtureServer(const std::string& prefix, const std::string& run, int32_t pid) {
        return prefix + run + "-" + std::to_string(pid);
    }

    // Writes the registry, runs `tool` on it with `lockKey` (and `options`
    // before the fixture's own) and returns the registry as the tool left it;
    // the exit status in `status`. The registry is written only when `write`
    // says so: a tool run again reads what the one before left.
    std::vector<uint8_t> Run(const std::string& tool, key_t lockKey, int* status = nullptr,
                             const std::string& options = "", bool write = true) {
        const std::string file = dir_ + "/jack-shm-registry";
        if (write)
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(registry_.data()),
                                                        static_cast<std::streamsize>(registry_.size()));
        const std::string command = std::string(MC_TOOLS_DIR) + "/" + tool + " " + options + " --registry " + file +
                                    " --lock-key " + std::to_string(lockKey) + " --folder " + dir_ + " >" +
                                    Beside(".out") + " 2>" + Beside(".err");
        const int raw = std::system(command.c_str());
        const int code = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        if (status != nullptr) {
            *status = code;
        } else {
            EXPECT_EQ(code, 0) << "the tool failed: " << Err();
        }
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // What the tool printed, on its output and its error output.
    std::string Out() const { return Slurp(Beside(".out")); }
    std::string Err() const { return Slurp(Beside(".err")); }
    // Its output's lines, sorted (files are found in the folder's order).
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(Out());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // The folder's files but the registry, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename() != "jack-shm-registry") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    std::vector<uint8_t> registry_;
    std::vector<int> listening_;
    int lock_ = -1;
    key_t lockKey_ = 0;

private:
    // The test folder's own name (the tool's output is kept beside it, out
    // of the folder it looks at).
    std::string Base() const { return std::filesystem::path(dir_).filename().string(); }
    // The file of the tool's output named for the test's folder, beside it.
    std::string Beside(const char* ending) const {
        return (std::filesystem::path(dir_).parent_path() / (Base() + ending)).string();
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};
