// A JACK server a test program starts (tests/jack_server.h) ends with the
// program, however the program ends: killed outright, crashed, halted
// without clean-up as a sanitizer halts it, and also when the thread that
// started the server ended long before. Each case runs a second process of
// this program that starts a server, tells its process id and name, and dies;
// the server must then end, cleanly (its socket is gone, its place in JACK's
// registry given back). Needs jackd (skipped without it unless
// MC_REQUIRE_JACK is set).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/eventually.h"
#include "tests/jack_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The environment variable that makes this program the second process, and
// how that process ends once its server runs.
constexpr const char* kChildJob = "MC_JACK_SERVER_CHILD";
enum class End { Killed, Aborted, Halted, KilledAfterItsThreadEnded };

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

class JackServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveJackd()) {
            if (std::getenv("MC_REQUIRE_JACK") != nullptr) FAIL() << "jackd not found";
            GTEST_SKIP() << "no jackd";
        }
        dir_ = fs::temp_directory_path() / ("mc-jack-server-" + std::to_string(::getpid()));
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

    fs::path dir_;
};

TEST_F(JackServerTest, TheServerEndsWithTheTestProgramHoweverItEnds) {
    const struct {
        const char* what;
        End end;
    } cases[] = {
        {"killed outright", End::Killed},
        {"aborted, as in a crash", End::Aborted},
        {"halted without clean-up, as a sanitizer halts it", End::Halted},
        {"killed after the thread that started the server ended", End::KilledAfterItsThreadEnded},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string report = (dir_ / ("report" + std::to_string(n++))).string();
        const pid_t child = StartChild(c.end, report);
        ASSERT_GT(child, 0);
        // The child writes "PID NAME STATE" once its server runs.
        pid_t server = -1;
        std::string name, state;
        const bool told = Eventually(
            [&] {
                std::ifstream in(report);
                return static_cast<bool>(in >> server >> name >> state);
            },
            120s);
        if (!told) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            FAIL() << "the second process did not start a server";
        }
        EXPECT_EQ(state, "running") << "the server stopped before the program ended (its starting thread had ended)";
        if (c.end == End::Killed || c.end == End::KilledAfterItsThreadEnded) ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second process did not die";

        EXPECT_TRUE(Eventually([&] { return !Running(server); }, 60s))
            << "jackd " << name << " (process " << server << ") outlived the test program";
        EXPECT_FALSE(Answers(name)) << name << " still answers";
        EXPECT_FALSE(fs::exists(SocketOf(name))) << name << " did not end cleanly: its socket is left";
        if (Running(server)) ::kill(server, SIGKILL);
    }
}

// The second process of the test above: starts a server, writes
// "PID NAME STATE" to the report file, and ends as asked. It is this program
// again, told its job by the environment, and does it in place of the tests
// (as the program starts, before any test is listed or run): no test of its
// own that every other run would report as skipped. What goes wrong is said
// on the error output, which the test program shares.
[[noreturn]] void RunChild(const char* job) {
    const End end = static_cast<End>(std::atoi(job));
    const char* colon = std::strchr(job, ':');
    if (colon == nullptr) {
        std::fprintf(stderr, "the second process: no report file in \"%s\"\n", job);
        ::_exit(3);
    }
    const std::string report = colon + 1;
    const std::string name = "mc-live-" + std::to_string(::getpid());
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
    {
        std::ofstream out(report + ".part");
        // (Its process, not a connection to it: a server drops a connection
        // that never spoke only after a wait.)
        out << server->Pid() << " " << name << " " << (Running(server->Pid()) ? "running" : "ended") << "\n";
    }
    fs::rename(report + ".part", report);
    switch (end) {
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
