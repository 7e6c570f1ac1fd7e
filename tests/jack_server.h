// A JACK server with the dummy driver (no sound card needed) that a test
// program starts for itself, at 44,100 Hz and a period of its choice, and
// that ends with the test program however the program ends: returning, a
// crash, a sanitizer's halt, a kill outright; and that gives its place in
// JACK's registry back and leaves no file behind however it ends itself.
//
// The server runs under a guard process forked for it. The guard holds one end
// of a connection (a socket pair) whose other end only the test program holds:
// when the program ends, by any means, or stops the server, the connection
// reads end-of-file and the guard stops the server. A server told to stop
// while it still holds clients that died with their process writes to their
// closed sockets as it shuts down, and a second such write kills it (SIGPIPE)
// after it has removed its socket and before it gives its place back: so the
// guard first lets the server drop the clients that are gone (up to ten
// seconds, for clients of another process that still runs), then sends SIGTERM
// once (a second signal would kill it as well) and waits up to a minute (a
// server starved of the processor has taken twenty seconds); SIGKILL if it is
// still there then, and at once for a server that did not come up (the test
// program starts another). A test may also have the server stopped under its
// clients, as a user stops it (StopWith): SIGTERM or SIGKILL at once. Whatever a server that did not end cleanly left,
// its place in the registry, its segments and its files in /dev/shm, the guard
// frees and removes (tools/jack_registry.h) while the server's process is
// still unreaped, so that its id cannot have gone to another process. The
// server in turn is sent SIGTERM by the kernel if the guard itself dies
// (PR_SET_PDEATHSIG). That signal follows the thread that forked, not its
// process; the guard has one thread, so it holds there, where in the test
// program it would stop the server as soon as the thread that started it
// ended.
//
// What the server prints goes to a file that is removed as soon as it is
// made (the server writes to it, the test reads it, through descriptors), so a
// killed test leaves none behind; Log() reads it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/jack_registry.h"

extern char** environ;

class JackServer {
public:
    // Starts `jackd` named `name` at `period` frames when the machine has one;
    // returns once the server takes clients. A busy machine has taken more
    // than ten seconds over a start, and a server has given up starting
    // ("Cannot start thread") there: each start may take thirty seconds, and
    // a server that did not come up is killed outright (what it left freed)
    // and started again, three times in all.
    JackServer(const std::string& name, int period) {
        const std::string jackd = FindProgram("jackd");
        if (jackd.empty()) return;
        const std::string logPath =
            (std::filesystem::temp_directory_path() / (name + "-jackd.log")).string();
        log_ = ::open(logPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log_ < 0) {
            failure_ = "cannot create " + logPath + ": " + std::strerror(errno);
            return;
        }
        ::unlink(logPath.c_str());  // the server writes, and this reads, through the descriptor
        for (int attempt = 1; attempt <= 3 && name_.empty(); ++attempt) {
            // Each start's output from the file's start.
            if (::ftruncate(log_, 0) != 0 || ::lseek(log_, 0, SEEK_SET) != 0) {
                failure_ = std::string("cannot empty the server's log: ") + std::strerror(errno);
                return;
            }
            failure_.clear();
            if (Start(jackd, name, period)) {
                name_ = name;
            } else {
                if (failure_.empty())
                    failure_ = "jackd did not start (" + std::to_string(attempt) + " tries): " + Log(0);
                Stop(kKillOutright);
            }
        }
    }

    ~JackServer() {
        Stop();
        if (log_ >= 0) ::close(log_);
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // The server's name; empty when there is none (no jackd, or it failed).
    const std::string& Name() const { return name_; }
    // Why a server that was started did not come up (what it printed).
    const std::string& Failure() const { return failure_; }
    // The server's process (for tests of this class), -1 when none started.
    pid_t Pid() const { return pid_; }
    // Everything the server printed from byte `from` on.
    std::string Log(size_t from) const {
        std::string text;
        if (log_ < 0) return text;
        char buf[4096];
        for (off_t at = static_cast<off_t>(from);;) {
            const ssize_t n = ::pread(log_, buf, sizeof buf, at);
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
            at += n;
        }
        return text;
    }
    // The length of what it printed so far.
    size_t LogSize() const {
        struct stat st {};
        return log_ >= 0 && ::fstat(log_, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    }

    // How the last server ended, as its guard tells once it has stopped it:
    // the server's wait status, and how many leftovers (a place in the
    // registry, segments, files) the guard had to free after it. `told` is
    // false until then, and where the guard could not tell.
    struct End {
        bool told = false;
        int status = 0;
        int leftovers = 0;
    };
    const End& Ended() const { return end_; }
    // True when the server ended by itself, cleanly: exit status 0, nothing
    // left for the guard to free.
    bool EndedCleanly() const {
        return end_.told && WIFEXITED(end_.status) && WEXITSTATUS(end_.status) == 0 && end_.leftovers == 0;
    }

    // Stops the server and waits until it has ended and its guard has freed
    // whatever it left.
    void Stop() { Stop('\0'); }

    // Stops the server under its clients, as a user or the desktop stops a
    // server that programs play on: SIGTERM (it shuts down, telling its
    // clients) or SIGKILL (it dies, its clients find their connection
    // closed), sent at once whatever clients it has. Returns once it has
    // ended and its guard has freed whatever it left (its place in the
    // registry among it); a server of the same name can be started then.
    void StopWith(int signal) { Stop(signal == SIGKILL ? kKillOutright : kTerminateNow); }

private:
    // What the test program may tell the guard before it lets go of the
    // lifeline: kill the server outright (one that did not come up need not
    // be waited for) rather than let it shut down, or send it SIGTERM at
    // once without first letting it drop clients that have gone.
    static constexpr char kKillOutright = 'k';
    static constexpr char kTerminateNow = 't';

    void Stop(char tell) {
        if (lifeline_ >= 0 && tell != '\0') {
            ssize_t n;
            do n = ::send(lifeline_, &tell, 1, MSG_NOSIGNAL);  // the guard may have ended already
            while (n < 0 && errno == EINTR);
        }
        if (lifeline_ >= 0) {
            ::close(lifeline_);
            lifeline_ = -1;
        }
        if (report_ >= 0) {
            End told;
            told.told = ReadAll(report_, &told.status, sizeof told.status) &&
                        ReadAll(report_, &told.leftovers, sizeof told.leftovers);
            if (told.told) end_ = told;
            ::close(report_);
            report_ = -1;
        }
        if (guard_ > 0) {
            while (::waitpid(guard_, nullptr, 0) < 0 && errno == EINTR) {
            }
            guard_ = -1;
        }
        name_.clear();
    }

    // Launches the server under its guard and waits until it takes clients;
    // false when it does not (failure_ says why when the launch failed).
    bool Start(const std::string& jackd, const std::string& name, int period) {
        const std::string periodText = std::to_string(period);
        // Room for 64 ports, not the 2,048 of the default: 40 MB of shared
        // memory instead of 107 MB. A test has a handful of ports.
        std::vector<std::string> args = {jackd, "--no-realtime", "--port-max", "64", "-n", name, "-d", "dummy",
                                         "-r", "44100", "-p", periodText};
        std::vector<std::string> env = {"JACK_NO_AUDIO_RESERVATION=1"};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "JACK_NO_AUDIO_RESERVATION=", 26) != 0) env.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        int lifeline[2], report[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, lifeline) != 0) {
            failure_ = std::string("socketpair: ") + std::strerror(errno);
            return false;
        }
        if (::pipe2(report, O_CLOEXEC) != 0) {
            failure_ = std::string("pipe: ") + std::strerror(errno);
            ::close(lifeline[0]);
            ::close(lifeline[1]);
            return false;
        }
        guard_ = ::fork();
        if (guard_ == 0) Guard(lifeline[0], report[1], log_, argv.data(), envp.data(), name.c_str());  // never returns
        ::close(lifeline[0]);
        ::close(report[1]);
        if (guard_ < 0) {
            failure_ = std::string("fork: ") + std::strerror(errno);
            ::close(lifeline[1]);
            ::close(report[0]);
            return false;
        }
        lifeline_ = lifeline[1];
        pid_t server = -1;
        if (ReadAll(report[0], &server, sizeof server)) pid_ = server;
        report_ = report[0];  // the guard tells how the server ended here
        end_ = End{};

        const std::string wait = "JACK_DEFAULT_SERVER='" + name + "' timeout 35 jack_wait -w -t 30 >/dev/null 2>&1";
        return pid_ > 0 && std::system(wait.c_str()) == 0;
    }

    static std::string FindProgram(const std::string& program) {
        const char* path = std::getenv("PATH");
        std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
        for (size_t start = 0; start <= dirs.size();) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            const std::string candidate = dirs.substr(start, end - start) + "/" + program;
            if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
        return "";
    }

    static bool ReadAll(int fd, void* to, size_t bytes) {
        auto* p = static_cast<char*>(to);
        while (bytes > 0) {
            const ssize_t n = ::read(fd, p, bytes);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            bytes -= static_cast<size_t>(n);
        }
        return true;
    }

    static void Sleep10Ms() {
        timespec t{0, 10000000};
        ::nanosleep(&t, nullptr);
    }

    // Closes every descriptor from `first` on (the test program's, which
    // would keep other guards' connections open).
    static void CloseFrom(int first) {
        if (::syscall(SYS_close_range, first, ~0U, 0) == 0) return;
        for (int fd = first; fd < 4096; ++fd) ::close(fd);
    }

    // True once the server's process has ended; it stays unreaped (a
    // zombie), so that its id is not handed out again while the guard frees
    // what it left.
    static bool ServerEnded(pid_t server) {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(server), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == server;
    }

    static void CountLeftover(void* count, jack_registry::Kind, const char*, const char*, pid_t) {
        ++*static_cast<int*>(count);
    }

    // The guard process: forked from a test program that may have many
    // threads, so only async-signal-safe calls from here on (the registry's
    // code, tools/jack_registry.h, makes only such calls).
    [[noreturn]] static void Guard(int lifeline, int report, int log, char** argv, char** envp, const char* name) {
        // Out of the test program's process group: a terminal's Ctrl+C ends
        // the test program, which then ends the server through here.
        ::setpgid(0, 0);
        ::signal(SIGPIPE, SIG_IGN);  // a report the test program no longer reads still ends in clean-up
        // The three descriptors the guard keeps, as 3, 4 and 5 (moved out of
        // the way first, in case one of them is already 3, 4 or 5).
        const int keep[3] = {::fcntl(lifeline, F_DUPFD, 10), ::fcntl(report, F_DUPFD, 10), ::fcntl(log, F_DUPFD, 10)};
        for (int i = 0; i < 3; ++i) ::dup2(keep[i], 3 + i);
        CloseFrom(6);
        // Not the test program's output: whoever reads that (a test runner)
        // sees its end when the program ends.
        const int devnull = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) ::dup2(devnull, fd);
        if (devnull > 5) ::close(devnull);
        const pid_t guard = ::getpid();
        const pid_t server = ::fork();
        if (server == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != guard) ::_exit(1);  // the guard died before the line above
            // A server started by the superuser locks its shared memory into
            // RAM as it starts, which a busy virtual machine has taken more
            // than thirty seconds over (a server that cannot lock it, as any
            // other user's, runs as well): the right to lock memory is
            // dropped for the server where this process may drop it.
            ::prctl(PR_CAPBSET_DROP, CAP_IPC_LOCK, 0, 0, 0);
            // The server handles these itself; the test program may have
            // blocked or ignored them.
            for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::dup2(5, 1);
            ::dup2(5, 2);
            CloseFrom(3);
            ::execve(argv[0], argv, envp);
            ::_exit(127);
        }
        WriteAll(4, &server, sizeof server);
        if (server < 0) ::_exit(1);
        bool ended = false, killOutright = false, terminateNow = false;
        for (;;) {
            pollfd p{3, POLLIN, 0};
            const int ready = ::poll(&p, 1, 200);
            if ((ended = ServerEnded(server))) break;  // it ended by itself
            if (ready > 0) {
                char c;
                const ssize_t n = ::read(3, &c, 1);
                if (n == 1 && c == kKillOutright) killOutright = true;
                if (n == 1 && c == kTerminateNow) terminateNow = true;
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;  // stopped, or the program is gone
            }
        }
        const jack_registry::Where where;
        // The clients that died with their process go first (the server
        // drops each as it finds its socket closed).
        for (int i = 0; i < 1000 && !ended && !killOutright && !terminateNow &&
                        jack_registry::ClientsOf(where, name) > 0;
             ++i) {
            Sleep10Ms();
            ended = ServerEnded(server);
        }
        if (!ended && !killOutright) ::kill(server, SIGTERM);
        for (int i = 0; i < 6000 && !ended && !killOutright; ++i) {
            Sleep10Ms();
            ended = ServerEnded(server);
        }
        if (!ended) {
            ::kill(server, SIGKILL);
            siginfo_t info{};
            while (::waitid(P_PID, static_cast<id_t>(server), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
            }
        }
        // What it left, while its id is still its own.
        jack_registry::Sweep sweep;
        sweep.pid = server;
        sweep.name = name;
        sweep.free = true;
        sweep.lockSeconds = 30;
        int leftovers = 0;
        sweep.sink = CountLeftover;
        sweep.context = &leftovers;
        jack_registry::Outcome outcome;
        jack_registry::SweepLeftovers(sweep, outcome);
        int status = 0;
        while (::waitpid(server, &status, 0) < 0 && errno == EINTR) {
        }
        WriteAll(4, &status, sizeof status);
        WriteAll(4, &leftovers, sizeof leftovers);
        ::_exit(0);
    }

    static void WriteAll(int fd, const void* from, size_t bytes) {
        const auto* p = static_cast<const char*>(from);
        while (bytes > 0) {
            const ssize_t n = ::write(fd, p, bytes);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            p += n;
            bytes -= static_cast<size_t>(n);
        }
    }

    std::string name_, failure_;
    pid_t guard_ = -1;
    pid_t pid_ = -1;
    int lifeline_ = -1;
    int report_ = -1;
    int log_ = -1;
    End end_;
};

// The server the environment names (JACK_DEFAULT_SERVER), which the clients
// of this process open on, set to `name` for as long as this lives; then the
// one it named before, or none, is named again.
class DefaultServerNamed {
public:
    explicit DefaultServerNamed(const std::string& name) {
        if (const char* before = std::getenv("JACK_DEFAULT_SERVER")) {
            before_ = before;
            hadOne_ = true;
        }
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    }
    ~DefaultServerNamed() {
        if (hadOne_) {
            ::setenv("JACK_DEFAULT_SERVER", before_.c_str(), 1);
        } else {
            ::unsetenv("JACK_DEFAULT_SERVER");
        }
    }
    DefaultServerNamed(const DefaultServerNamed&) = delete;
    DefaultServerNamed& operator=(const DefaultServerNamed&) = delete;

private:
    std::string before_;
    bool hadOne_ = false;
};
