// A JACK server a test program starts (tests/jack_server.h) ends with the
// program, however the program ends, and leaves JACK's registry and /dev/shm
// as they were: no place, no segment, no file of its own. Each case runs a
// second process of this program that starts a server, opens a client on it
// that dies with the process, tells the server's process id and name, and
// ends: returning with success or failure, aborting as in a crash, halted
// without clean-up as a sanitizer halts it, terminated or killed outright,
// killed after the thread that started the server ended, or with its server
// killed outright first. And a server whose clients died just before it was
// stopped ends by itself, cleanly; one stopped or killed under its clients
// (as a user does) leaves nothing behind either; one that never comes up is
// said to have failed, and the test program goes on. Needs jackd (skipped
// without it unless MC_REQUIRE_JACK is set).
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/eventually.h"
#include "tests/jack_server.h"
#include "tests/run_id.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The environment variable that makes this program the second process, and
// what that process does: start a server and end as told, or open clients on
// a server the test started and wait to be killed.
constexpr const char* kChildJob = "MC_JACK_SERVER_CHILD";
enum class End { Passed, Failed, Aborted, Halted, Terminated, Killed, KilledAfterItsThreadEnded, ServerKilled, Clients };

// True while any thread of the process runs (its first thread may already
// have ended, and show as a zombie, while the others still shut down).
bool Running(pid_t pid) {
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t paren = line.rfind(')');
        if (paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z' && line[paren + 2] != 'X')
            return true;
    }
    return false;
}

// True once no process of that id is left, not even unreaped: the guard
// reaps its server only after it has freed what the server left.
bool Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The server's socket, where its clients connect.
std::string SocketOf(const std::string& server) {
    return "/dev/shm/jack_" + server + "_" + std::to_string(::getuid()) + "_0";
}

// True when a client can connect to the server's socket.
bool Answers(const std::string& server) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", SocketOf(server).c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

bool HaveJackd() { return std::system("command -v jackd >/dev/null 2>&1") == 0; }

// What the machine's JACK registry and /dev/shm hold of one server, named
// and listed: its places (by its process or its name), the segment entries
// of its process, and the files of its name or among its segments that no
// other process holds now (another server may have been given a segment of
// the same name since). Read under JACK's lock on the registry, so that no
// server changes either meanwhile.
std::vector<std::string> HeldBy(pid_t server, const std::string& name, const std::vector<std::string>& segments) {
    namespace r = jack_registry;
    std::vector<std::string> held;
    const r::Lock lock(r::kLockKey, 10);
    if (!lock.Held()) return {"(JACK's registry could not be locked to look)"};
    std::ifstream in("/dev/shm/jack-shm-registry", std::ios::binary);
    const std::string registry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (registry.size() < r::kRegistrySize) return {"(no registry to look at)"};
    const std::string placeName = "jack-" + std::to_string(::getuid()) + ":" + name + ":";
    for (int i = 0; i < r::kServers; ++i) {
        int32_t pid;
        std::memcpy(&pid, registry.data() + r::kFirstPlace + i * r::kPlaceSize, 4);
        const std::string placed(registry.data() + r::kFirstPlace + i * r::kPlaceSize + 4);
        if (pid != 0 && (pid == server || placed == placeName))
            held.push_back("a place in the registry: " + placed + " of process " + std::to_string(pid));
    }
    std::vector<std::string> othersSegments;
    for (int i = 0; i < r::kSegments; ++i) {
        int32_t allocator;
        std::memcpy(&allocator, registry.data() + r::kHeaderLength + i * r::kSegmentSize + 4, 4);
        const std::string id(registry.data() + r::kHeaderLength + i * r::kSegmentSize + 12);
        if (allocator == server) held.push_back("segment entry " + id);
        if (allocator != 0 && allocator != server) othersSegments.push_back(id);
    }
    for (const auto& e : fs::directory_iterator("/dev/shm")) {
        const std::string file = e.path().filename().string();
        const bool segment = std::find(segments.begin(), segments.end(), "/" + file) != segments.end() &&
                             std::find(othersSegments.begin(), othersSegments.end(), "/" + file) == othersSegments.end();
        if (file.find("_" + name + "_") != std::string::npos || segment) held.push_back("/dev/shm/" + file);
    }
    return held;
}

// The names of the segments the registry gives to a process.
std::vector<std::string> SegmentsOf(pid_t server) {
    namespace r = jack_registry;
    std::vector<std::string> ids;
    std::ifstream in("/dev/shm/jack-shm-registry", std::ios::binary);
    const std::string registry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int i = 0; i < r::kSegments && registry.size() >= r::kRegistrySize; ++i) {
        int32_t allocator;
        std::memcpy(&allocator, registry.data() + r::kHeaderLength + i * r::kSegmentSize + 4, 4);
        if (allocator == server) ids.emplace_back(registry.data() + r::kHeaderLength + i * r::kSegmentSize + 12);
    }
    return ids;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += "\n  " + l;
    return text;
}

class JackServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveJackd()) {
            if (std::getenv("MC_REQUIRE_JACK") != nullptr) FAIL() << "jackd not found";
            GTEST_SKIP() << "no jackd";
        }
        dir_ = fs::temp_directory_path() / RunName("jack-server");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the second process with `end`; returns its id.
    pid_t StartChild(End end, const std::string& report) {
        std::vector<std::string> args = {"/proc/self/exe"};
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        env.push_back(std::string(kChildJob) + "=" + std::to_string(static_cast<int>(end)) + ":" + report);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t child = -1;
        EXPECT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()), 0);
        return child;
    }

    // Waits for the words the second process writes to `report` once it is
    // ready (a start of its server may take three tries of half a minute and
    // more on a busy machine); false, with the process killed, when it never
    // does, and at once when the process ended first (it said why on the
    // error output).
    bool WaitForReport(pid_t child, const std::string& report, std::vector<std::string>& words) {
        bool ended = false;
        Eventually(
            [&] {
                std::ifstream in(report);
                words.clear();
                for (std::string w; in >> w;) words.push_back(w);
                siginfo_t info{};
                ended = ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                        info.si_pid == child;
                return !words.empty() || ended;
            },
            300s);
        if (!words.empty()) return true;
        if (!ended) ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return false;
    }

    fs::path dir_;
};

TEST_F(JackServerTest, TheServerEndsWithTheTestProgramHoweverItEnds) {
    const struct {
        const char* what;
        End end;
        int signal;  // sent by the test, 0 for none
    } cases[] = {
        {"the test program passes", End::Passed, 0},
        {"the test program fails", End::Failed, 0},
        {"aborted, as in a crash", End::Aborted, 0},
        {"halted without clean-up, as a sanitizer halts it", End::Halted, 0},
        {"terminated", End::Terminated, SIGTERM},
        {"killed outright", End::Killed, SIGKILL},
        {"killed after the thread that started the server ended", End::KilledAfterItsThreadEnded, SIGKILL},
        {"killed outright after its server was", End::ServerKilled, SIGKILL},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string report = (dir_ / ("report" + std::to_string(n++))).string();
        const pid_t child = StartChild(c.end, report);
        ASSERT_GT(child, 0);
        // The child writes "PID NAME STATE" once its server runs and its
        // client is on it.
        std::vector<std::string> words;
        ASSERT_TRUE(WaitForReport(child, report, words)) << "the second process did not start a server";
        ASSERT_EQ(words.size(), 3u);
        const pid_t server = std::atoi(words[0].c_str());
        const std::string name = words[1];
        EXPECT_EQ(words[2], "running") << "the server stopped before the program ended (its starting thread had ended)";
        const std::vector<std::string> segments = SegmentsOf(server);
        EXPECT_FALSE(segments.empty()) << "the registry gives the server no segment";
        if (c.end == End::ServerKilled) {
            ::kill(server, SIGKILL);
            ASSERT_TRUE(Eventually([&] { return !Running(server); }, 10s));
        }
        if (c.signal != 0) ::kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.end == End::Passed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second process did not pass";
        } else {
            EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second process did not end as asked";
        }

        // Its guard stops it (after a minute at most) and reaps it once it has
        // freed what it left.
        EXPECT_TRUE(Eventually([&] { return Gone(server); }, 90s))
            << "jackd " << name << " (process " << server << ") outlived the test program";
        EXPECT_FALSE(Answers(name)) << name << " still answers";
        const std::vector<std::string> held = HeldBy(server, name, segments);
        EXPECT_TRUE(held.empty()) << name << " did not give everything back:" << Lines(held);
        if (Running(server)) ::kill(server, SIGKILL);
    }
}

// A server whose clients died with their process just before the test
// program stopped it (a test that killed the program it tested, at its end)
// drops them and then ends by itself on the one SIGTERM, with exit status 0:
// a signal or a write to a dead client during its shutdown would kill it
// before it gave its place back.
TEST_F(JackServerTest, AServerWhoseClientsJustDiedEndsCleanlyWhenStopped) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string report = (dir_ / ("clients" + std::to_string(round))).string();
        // The clients' process first: the server is named after it.
        const pid_t child = StartChild(End::Clients, report);
        ASSERT_GT(child, 0);
        JackServer server(RunName("live", child), 1024);
        if (!server.Failure().empty() || server.Name().empty()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            FAIL() << "no server: " << server.Failure();
        }
        {
            std::ofstream out(report + ".server.part");
            out << server.Name() << "\n";
        }
        fs::rename(report + ".server.part", report + ".server");
        std::vector<std::string> words;
        ASSERT_TRUE(WaitForReport(child, report, words)) << "the clients' process did not open its clients";
        ASSERT_EQ(words, std::vector<std::string>{"open"});
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        const pid_t pid = server.Pid();
        const std::vector<std::string> segments = SegmentsOf(pid);
        server.Stop();
        const JackServer::End& end = server.Ended();
        ASSERT_TRUE(end.told) << "the guard did not tell how the server ended";
        EXPECT_TRUE(server.EndedCleanly())
            << "the server did not end by itself cleanly: "
            << (WIFSIGNALED(end.status) ? "killed by signal " + std::to_string(WTERMSIG(end.status))
                                        : "exit status " + std::to_string(WEXITSTATUS(end.status)))
            << ", " << end.leftovers << " leftovers freed by its guard\n"
            << server.Log(0);
        const std::vector<std::string> held = HeldBy(pid, RunName("live", child), segments);
        EXPECT_TRUE(held.empty()) << "the server did not give everything back:" << Lines(held);
    }
}

// A server stopped under its clients, as a user stops or kills it
// (StopWith): with SIGTERM and with SIGKILL it ends at once, its client
// learns of it, and its guard gives back whatever it left, its place in the
// registry among it.
TEST_F(JackServerTest, AServerStoppedUnderItsClientsEndsAndLeavesNothing) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
        JackServer server(RunName("live") + "1", 1024);  // beside the live output suite's
        ASSERT_FALSE(server.Name().empty()) << "no server: " << server.Failure();
        const std::string name = server.Name();
        const pid_t pid = server.Pid();
        // A client on it (the server the environment names is put back
        // for the tests after this one).
        jack_client_t* client = [&] {
            const DefaultServerNamed named(name);
            return jack_client_open("mc_stopped", JackNoStartServer, nullptr);
        }();
        ASSERT_NE(client, nullptr);
        std::atomic<bool> told{false};
        jack_on_info_shutdown(
            client, [](jack_status_t, const char*, void* t) { static_cast<std::atomic<bool>*>(t)->store(true); },
            &told);
        ASSERT_EQ(jack_activate(client), 0);
        const std::vector<std::string> segments = SegmentsOf(pid);

        server.StopWith(signal);
        EXPECT_TRUE(Gone(pid)) << "the server was not reaped when StopWith returned";
        EXPECT_TRUE(Eventually([&] { return told.load(); }, 10s)) << "the client was not told of the server's end";
        jack_client_close(client);  // its server has gone: closed before this process opens another
        ASSERT_TRUE(server.Ended().told) << "the guard did not tell how the server ended";
        if (signal == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(server.Ended().status) && WTERMSIG(server.Ended().status) == SIGKILL);
        }
        EXPECT_FALSE(Answers(name)) << name << " still answers";
        const std::vector<std::string> held = HeldBy(pid, name, segments);
        EXPECT_TRUE(held.empty()) << name << " did not give everything back:" << Lines(held);
    }
}

// A server that never comes up is tried three times and then said to have
// failed, and the test program goes on: telling a guard whose server has
// already ended, and which has gone, to kill it does not end the program
// (SIGPIPE). Here "jackd" exits at once and "jack_wait" gives up after half a
// second, by when the guard has seen its server end and has ended too.
TEST_F(JackServerTest, AServerThatNeverComesUpFailsAndTheTestProgramGoesOn) {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    for (const auto& [program, script] : {std::pair<const char*, const char*>{"jackd", "#!/bin/sh\nexit 1\n"},
                                          {"jack_wait", "#!/bin/sh\nsleep 0.5\nexit 1\n"}}) {
        std::ofstream(bin / program) << script;
        fs::permissions(bin / program, fs::perms::owner_all);
    }
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    std::string failure, name;
    {
        JackServer server(RunName("live"), 1024);
        failure = server.Failure();
        name = server.Name();
    }
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(name, "") << "a server that never came up is taken for running";
    EXPECT_EQ(failure.rfind("jackd did not start (3 tries)", 0), 0u) << failure;
}

// Opens two clients with a port each on server `server`, active; null when
// one cannot be opened.
bool OpenClients(const std::string& server) {
    for (const char* name : {"mc-dying-a", "mc-dying-b"}) {
        jack_status_t status;
        jack_client_t* client = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                                 &status, server.c_str());
        if (client == nullptr) {
            std::fprintf(stderr, "the second process: no client on %s (status %d)\n", server.c_str(), int(status));
            return false;
        }
        jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_activate(client);
    }
    return true;
}

void WriteReport(const std::string& report, const std::string& text) {
    {
        std::ofstream out(report + ".part");
        out << text << "\n";
    }
    fs::rename(report + ".part", report);
}

// The second process of the tests above: starts a server, opens clients on
// it (never closed), writes "PID NAME STATE" to the report file, and ends as
// asked; or, for a server the test started, opens clients on it, writes
// "open" and waits to be killed. It is this program again, told its job by
// the environment, and does it in place of the tests (as the program
// starts, before any test is listed or run): no test of its own that every
// other run would report as skipped. What goes wrong is said on the error
// output, which the test program shares.
[[noreturn]] void RunChild(const char* job) {
    const End end = static_cast<End>(std::atoi(job));
    const char* colon = std::strchr(job, ':');
    if (colon == nullptr) {
        std::fprintf(stderr, "the second process: no report file in \"%s\"\n", job);
        ::_exit(3);
    }
    const std::string report = colon + 1;
    if (end == End::Clients) {
        std::string server;
        Eventually([&] { return static_cast<bool>(std::ifstream(report + ".server") >> server); }, 300s);
        if (server.empty() || !OpenClients(server)) ::_exit(3);
        WriteReport(report, "open");
        for (;;) std::this_thread::sleep_for(1s);  // until killed
    }
    const std::string name = RunName("live");
    JackServer* server = nullptr;
    if (end == End::KilledAfterItsThreadEnded) {
        std::thread([&] { server = new JackServer(name, 1024); }).join();
        std::this_thread::sleep_for(500ms);  // long enough for a signal sent at the thread's end to arrive
    } else {
        server = new JackServer(name, 1024);
    }
    if (server->Failure() != "" || server->Name() != name) {
        std::fprintf(stderr, "the second process: server %s did not start: %s\n", name.c_str(),
                     server->Failure().c_str());
        ::_exit(3);
    }
    if (!OpenClients(name)) ::_exit(3);
    // (Its process, not a connection to it: a server drops a connection that
    // never spoke only after a wait.)
    WriteReport(report, std::to_string(server->Pid()) + " " + name + " " +
                            (Running(server->Pid()) ? "running" : "ended"));
    switch (end) {
        case End::Passed: std::exit(0);
        case End::Failed: std::exit(1);
        case End::Aborted: std::abort();
        case End::Halted: ::_exit(1);
        default:
            for (;;) std::this_thread::sleep_for(1s);  // until killed
    }
}

[[maybe_unused]] const bool g_ranAsTheSecondProcess = [] {
    if (const char* job = std::getenv(kChildJob)) RunChild(job);
    return false;
}();

}  // namespace
