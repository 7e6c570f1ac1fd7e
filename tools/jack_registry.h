// JACK's server registry and the files its servers keep beside it, as this
// project's test tools and fixtures look after them: the places that dead
// test servers still hold, and the files those servers left.
//
// The registry (/dev/shm/jack-shm-registry) has room for eight servers and
// 256 shared-memory segments. A server takes a place "jack-UID:NAME:" with
// its process id as it starts, and gives it back as it ends cleanly; one that
// dies keeps it, and its files stay in the folder beside the registry: its
// socket jack_NAME_UID_0, a semaphore file jack_sem.UID_NAME_CLIENT for
// itself ("system", "freewheel") and for each client, and the segments
// jack-UID-N that the registry's segment table gives to its process. JACK
// changes the registry only under a System V semaphore (key 0x282929); so
// does everything here, and the folder is looked at and cleared under it too:
// a server takes its place before it makes any file and removes its files
// before it gives its place back, so under the lock a file whose server holds
// no place is left over.
//
// A sweep finds (and, when asked, frees) the leftovers of either one server,
// known by its process and name (a fixture's own server, ended), or of the
// dead test servers of this user of one test run, or of every test run that
// has ended. A test server has a name the test scripts and fixtures give (see
// ParseTestServer), which carries the id of the run that started it; it is
// dead when its process is not running here and its socket is gone or
// refuses a connection (a server in another process namespace that shares the
// folder still answers). Its leftovers are its place, the segment entries of
// its process with their files, and the files of its name when no other place
// carries that name.
//
// Only system calls and the C library's string functions, no allocation and
// no lock: a guard process forked from a multithreaded test program runs
// this (see tests/jack_server.h), where only async-signal-safe calls may be
// made.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/sem.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace jack_registry {

// The registry as JACK lays it out: a header of six words (the magic word
// "JACK", a protocol number, the kind of shared memory, the registry's size,
// the header's length, the length of one segment entry), the eight server
// places (a process id and a 257-byte name, padded), then the segment
// entries (an index of two bytes and two of padding, the allocating process,
// the size, the 256-byte name of the segment, "/jack-UID-N").
constexpr uint32_t kMagic = 0x4A41434B;
constexpr int kServers = 8;
constexpr size_t kNameSize = 257;
constexpr size_t kPlaceSize = 264;
constexpr size_t kFirstPlace = 24;
constexpr size_t kHeaderLength = kFirstPlace + kServers * kPlaceSize;
constexpr int kSegments = 256;
constexpr size_t kSegmentSize = 268;
constexpr size_t kSegmentIdSize = 256;
constexpr size_t kRegistrySize = kHeaderLength + kSegments * kSegmentSize;
constexpr key_t kLockKey = 0x282929;

// Where the registry and the servers' files are, and the lock's key (another
// registry file, folder and key in tests).
struct Where {
    const char* registry = "/dev/shm/jack-shm-registry";
    const char* folder = "/dev/shm";
    key_t lockKey = kLockKey;
};

// Text in a buffer of its own, built without allocating; `ok` turns false
// when something did not fit.
struct Text {
    char s[1024];
    size_t n = 0;
    bool ok = true;

    Text() { s[0] = '\0'; }
    Text& Add(const char* t, size_t len) {
        if (n + len >= sizeof s) {
            ok = false;
            return *this;
        }
        std::memcpy(s + n, t, len);
        n += len;
        s[n] = '\0';
        return *this;
    }
    Text& Add(const char* t) { return Add(t, std::strlen(t)); }
    Text& Add(unsigned long v) {
        char digits[24];
        size_t k = 0;
        do digits[k++] = static_cast<char>('0' + v % 10);
        while ((v /= 10) != 0);
        char forward[24];
        for (size_t i = 0; i < k; ++i) forward[i] = digits[k - 1 - i];
        return Add(forward, k);
    }
};

inline bool AllDigits(const char* s, size_t len) {
    if (len == 0 || len > 10) return false;
    for (size_t i = 0; i < len; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

inline bool Starts(const char* s, size_t len, const char* prefix) {
    const size_t p = std::strlen(prefix);
    return len >= p && std::memcmp(s, prefix, p) == 0;
}

// True while a process of that id runs here (a zombie counts: its id is not
// handed out again until it is reaped).
inline bool Running(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// A test run's id, as the test command makes it (scripts/test.sh) and a test
// run by hand makes its own (tests/run_id.h, scripts/run-id.sh): "r", the
// process id of the process that began the run, "t", the seconds since 1970
// at its start. The run is over once that process has ended.
inline bool IsRunId(const char* s, size_t len) {
    if (len < 4 || s[0] != 'r') return false;
    const char* t = static_cast<const char*>(std::memchr(s + 1, 't', len - 1));
    return t != nullptr && AllDigits(s + 1, static_cast<size_t>(t - s - 1)) &&
           AllDigits(t + 1, static_cast<size_t>(s + len - t - 1)) && len <= 24;
}

// The process that began run `run` (a run id).
inline pid_t RunProcess(const char* run) {
    unsigned long id = 0;
    for (const char* d = run + 1; *d >= '0' && *d <= '9'; ++d) id = id * 10 + static_cast<unsigned long>(*d - '0');
    return static_cast<pid_t>(id);
}

// What a test server's name tells: the id of the run that started it, and
// the process that began that run.
struct TestServer {
    const char* run = nullptr;  // a part of the name; null for a name of the earlier form
    size_t runLength = 0;
    pid_t runProcess = 0;
};

// The names the test scripts (scripts/test.sh, scripts/measure_audio.sh) and
// the test fixtures (tests/jack_server.h) give their servers: a prefix, then
// the run's id (mc-ci-RUN, mc-measure-RUN), and after it the process id of
// the test that started it (mc-app-RUN-PID, mc-live-RUN-PID). A name of the
// earlier form, a prefix and a process id (mc-ci-tsan-PID, mc-app-PID, ...),
// tells no run id: its run is that process's. False for any other name.
inline bool ParseTestServer(const char* server, size_t len, TestServer& out) {
    for (const char* prefix : {"mc-ci-tsan-", "mc-ci-", "mc-app-", "mc-live-", "mc-measure-"}) {
        const size_t p = std::strlen(prefix);
        if (!Starts(server, len, prefix)) continue;
        const char* rest = server + p;
        const size_t restLength = len - p;
        if (AllDigits(rest, restLength)) {
            unsigned long id = 0;
            for (size_t i = 0; i < restLength; ++i) id = id * 10 + static_cast<unsigned long>(rest[i] - '0');
            out = TestServer{};
            out.runProcess = static_cast<pid_t>(id);
            return true;
        }
        const char* dash = static_cast<const char*>(std::memchr(rest, '-', restLength));
        const size_t runLength = dash != nullptr ? static_cast<size_t>(dash - rest) : restLength;
        if (!IsRunId(rest, runLength)) return false;
        if (dash != nullptr && !AllDigits(dash + 1, static_cast<size_t>(rest + restLength - dash - 1))) return false;
        out.run = rest;
        out.runLength = runLength;
        out.runProcess = RunProcess(rest);
        return true;
    }
    return false;
}

// True when `server` is a test server's name of run `run` (a run id), or,
// with `run` null, of a run that has ended.
inline bool OfRun(const char* server, size_t len, const char* run) {
    TestServer s;
    if (!ParseTestServer(server, len, s)) return false;
    if (run != nullptr) return s.run != nullptr && s.runLength == std::strlen(run) && std::memcmp(s.run, run, s.runLength) == 0;
    return !Running(s.runProcess);
}

// Splits a place's name "jack-UID:SERVER:" into its user and server (a part
// of `name`); false for another form.
inline bool ParsePlaceName(const char* name, uid_t& uid, const char*& server, size_t& serverLength) {
    const size_t len = strnlen(name, kNameSize);
    if (!Starts(name, len, "jack-") || len < 9 || name[len - 1] != ':') return false;
    const char* colon = static_cast<const char*>(std::memchr(name + 5, ':', len - 5));
    if (colon == nullptr || colon == name + len - 1) return false;
    if (!AllDigits(name + 5, static_cast<size_t>(colon - name - 5))) return false;
    unsigned long id = 0;
    for (const char* d = name + 5; d < colon; ++d) id = id * 10 + static_cast<unsigned long>(*d - '0');
    uid = static_cast<uid_t>(id);
    server = colon + 1;
    serverLength = static_cast<size_t>(name + len - 1 - server);
    return true;
}

enum class Socket { Gone, Refuses, Answers, Unknown };

// Whether anything listens on the socket at `path`.
inline Socket SocketAt(const char* path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const size_t len = std::strlen(path);
    if (len >= sizeof addr.sun_path) return Socket::Unknown;
    std::memcpy(addr.sun_path, path, len + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Socket::Unknown;
    const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int error = errno;
    ::close(fd);
    if (r == 0) return Socket::Answers;
    return error == ENOENT ? Socket::Gone : error == ECONNREFUSED ? Socket::Refuses : Socket::Unknown;
}

// JACK's lock on the registry, taken for a few seconds at most; given back
// when it goes (and by the kernel if the process dies holding it).
class Lock {
public:
    Lock(key_t key, int seconds) {
        id_ = ::semget(key, 0, 0);
        if (id_ < 0) {
            error_ = errno;
            return;
        }
        sembuf take{0, -1, SEM_UNDO};
        const timespec wait{seconds, 0};
        int r;
        do r = ::semtimedop(id_, &take, 1, &wait);
        while (r != 0 && errno == EINTR);
        held_ = r == 0;
        if (!held_) error_ = errno;
    }
    ~Lock() {
        if (!held_) return;
        sembuf give{0, 1, SEM_UNDO};
        ::semop(id_, &give, 1);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    bool Held() const { return held_; }
    // Why it is not held: ENOENT when there is no such semaphore.
    int Error() const { return error_; }

private:
    int id_ = -1;
    bool held_ = false;
    int error_ = 0;
};

// What a sweep found: a place, a segment entry (with its file, when there
// is one), a socket or a semaphore file.
enum class Kind { Place, Segment, Socket, Semaphore };

// Told of each leftover: its kind, the server it was left by, the file's name
// in the folder (the segment's name for a segment entry; empty for a place)
// and the server's process (0 where only the name tells the server).
using Sink = void (*)(void* context, Kind kind, const char* server, const char* file, pid_t pid);

enum class Outcome { Done, NoRegistry, OtherLayout, NoLock };

// Which leftovers a sweep looks for: the one server of process `pid` named
// `name` (whose process has ended), or, with pid 0, the dead test servers of
// this user's of test run `run` (a run id), or with `run` null of every test
// run that has ended (never of a run still going: its own checks judge what
// it left, and its servers' guards may be freeing it). `free` removes what it
// finds; otherwise nothing is changed.
struct Sweep {
    Where where;
    pid_t pid = 0;
    const char* name = nullptr;
    const char* run = nullptr;
    bool free = false;
    Sink sink = nullptr;
    void* context = nullptr;
    int lockSeconds = 2;
};

namespace detail {

inline bool ReadAt(int fd, void* to, size_t bytes, off_t at) {
    auto* p = static_cast<char*>(to);
    while (bytes > 0) {
        const ssize_t n = ::pread(fd, p, bytes, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

inline bool WriteAt(int fd, const void* from, size_t bytes, off_t at) {
    const auto* p = static_cast<const char*>(from);
    while (bytes > 0) {
        const ssize_t n = ::pwrite(fd, p, bytes, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

inline uint32_t Word(const unsigned char* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

inline bool SameName(const char* a, size_t aLength, const char* b, size_t bLength) {
    return aLength == bLength && std::memcmp(a, b, aLength) == 0;
}

// The server whose files the folder entry `file` is (a part of `file`), by
// its form: jack_NAME_UID_0 (its socket) or jack_sem.UID_NAME_CLIENT (a
// semaphore file; a test server's name has no underscore). False for any
// other file.
inline bool FileOfServer(const char* file, uid_t uid, Kind& kind, const char*& server, size_t& serverLength) {
    const size_t len = std::strlen(file);
    Text semPrefix;
    semPrefix.Add("jack_sem.").Add(static_cast<unsigned long>(uid)).Add("_");
    if (Starts(file, len, semPrefix.s)) {
        server = file + semPrefix.n;
        const char* end = static_cast<const char*>(std::memchr(server, '_', len - semPrefix.n));
        if (end == nullptr || end == server) return false;
        serverLength = static_cast<size_t>(end - server);
        kind = Kind::Semaphore;
        return true;
    }
    Text socketEnd;
    socketEnd.Add("_").Add(static_cast<unsigned long>(uid)).Add("_0");
    if (!Starts(file, len, "jack_") || Starts(file, len, "jack_sem.") || len <= 5 + socketEnd.n) return false;
    if (std::memcmp(file + len - socketEnd.n, socketEnd.s, socketEnd.n) != 0) return false;
    server = file + 5;
    serverLength = len - 5 - socketEnd.n;
    kind = Kind::Socket;
    return true;
}

// A segment's name as JACK gives it: "/jack-UID-N".
inline bool SegmentName(const char* id) {
    const size_t len = strnlen(id, kSegmentIdSize);
    if (len == kSegmentIdSize || !Starts(id, len, "/jack-")) return false;
    const char* dash = static_cast<const char*>(std::memchr(id + 6, '-', len - 6));
    return dash != nullptr && AllDigits(id + 6, static_cast<size_t>(dash - id - 6)) &&
           AllDigits(dash + 1, static_cast<size_t>(id + len - dash - 1));
}

struct Getdents {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

}  // namespace detail

// The clients server `name` of this user has now, told by their semaphore
// files in the folder (the server's own, "system" and "freewheel", not
// counted); a server drops the file of a client that closes or dies.
inline int ClientsOf(const Where& where, const char* name) {
    Text prefix;
    prefix.Add("jack_sem.").Add(static_cast<unsigned long>(::getuid())).Add("_").Add(name).Add("_");
    const int dir = ::open(where.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || !prefix.ok) return 0;
    int clients = 0;
    alignas(8) char buffer[8192];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const auto* e = reinterpret_cast<const detail::Getdents*>(buffer + at);
            at += e->reclen;
            if (std::strncmp(e->name, prefix.s, prefix.n) != 0) continue;
            const char* client = e->name + prefix.n;
            if (std::strcmp(client, "system") != 0 && std::strcmp(client, "freewheel") != 0) ++clients;
        }
    }
    ::close(dir);
    return clients;
}

// Looks for the leftovers `sweep` names, and frees them when it says so;
// returns how many it found (each told to the sink). `outcome` says why
// nothing was looked at: no registry (no server has run since the machine
// started), one of another layout than this version of JACK's, or no lock
// within the time.
inline int SweepLeftovers(const Sweep& sweep, Outcome& outcome) {
    outcome = Outcome::Done;
    // Written in place by design: the registry is the sound server's shared
    // memory, which its servers map while they run, no file of a user's.
    const int fd = ::open(sweep.where.registry, (sweep.free ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        outcome = Outcome::NoRegistry;
        return 0;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    unsigned char header[kHeaderLength];
    if (!detail::ReadAt(fd, header, sizeof header, 0) || detail::Word(header) != kMagic ||
        detail::Word(header + 16) != kHeaderLength || detail::Word(header + 20) != kSegmentSize ||
        detail::Word(header + 12) < kRegistrySize) {
        outcome = Outcome::OtherLayout;
        return 0;
    }
    Lock lock(sweep.where.lockKey, sweep.lockSeconds);
    if (!lock.Held()) {
        outcome = Outcome::NoLock;
        return 0;
    }
    // The places again, now that they cannot change.
    if (!detail::ReadAt(fd, header, sizeof header, 0)) {
        outcome = Outcome::OtherLayout;
        return 0;
    }
    const uid_t me = ::getuid();
    const size_t nameLength = sweep.name != nullptr ? std::strlen(sweep.name) : 0;
    struct Chosen {
        bool chosen = false;
        pid_t pid = 0;
        const char* server = nullptr;
        size_t length = 0;
        char name[kNameSize];
    } places[kServers];
    int found = 0;
    for (int i = 0; i < kServers; ++i) {
        Chosen& c = places[i];
        const unsigned char* at = header + kFirstPlace + i * kPlaceSize;
        std::memcpy(&c.pid, at, 4);
        std::memcpy(c.name, at + 4, kNameSize);
        c.name[kNameSize - 1] = '\0';
        uid_t uid = 0;
        if (c.pid == 0 || !ParsePlaceName(c.name, uid, c.server, c.length) || uid != me) {
            c.server = nullptr;
            continue;
        }
        if (sweep.pid != 0) {
            c.chosen = c.pid == sweep.pid && detail::SameName(c.server, c.length, sweep.name, nameLength);
        } else if (OfRun(c.server, c.length, sweep.run) && !Running(c.pid)) {
            Text socket;
            socket.Add(sweep.where.folder).Add("/jack_").Add(c.server, c.length).Add("_").Add(
                static_cast<unsigned long>(uid)).Add("_0");
            const Socket state = socket.ok ? SocketAt(socket.s) : Socket::Unknown;
            c.chosen = state == Socket::Gone || state == Socket::Refuses;
        }
    }

    // The segments of the chosen servers' processes, as JACK frees one: its
    // size, process and name cleared, its index kept; its file removed.
    for (int i = 0; i < kSegments; ++i) {
        unsigned char entry[kSegmentSize];
        const off_t at = static_cast<off_t>(kHeaderLength + i * kSegmentSize);
        if (!detail::ReadAt(fd, entry, sizeof entry, at)) break;
        pid_t allocator;
        std::memcpy(&allocator, entry + 4, 4);
        if (allocator == 0) continue;
        const Chosen* owner = nullptr;
        for (const Chosen& c : places)
            if (c.chosen && c.pid == allocator) owner = &c;
        if (owner == nullptr) continue;
        char id[kSegmentIdSize + 1];
        std::memcpy(id, entry + 12, kSegmentIdSize);
        id[kSegmentIdSize] = '\0';
        Text server;
        server.Add(owner->server, owner->length);
        ++found;
        if (sweep.sink != nullptr) sweep.sink(sweep.context, Kind::Segment, server.s, id[0] == '/' ? id + 1 : id, allocator);
        if (!sweep.free) continue;
        if (detail::SegmentName(id)) {
            Text file;
            file.Add(sweep.where.folder).Add(id);
            if (file.ok) ::unlink(file.s);
        }
        std::memset(entry + 4, 0, kSegmentSize - 4);
        detail::WriteAt(fd, entry + 4, kSegmentSize - 4, at + 4);
    }
    for (int i = 0; i < kServers; ++i) {
        Chosen& c = places[i];
        if (!c.chosen) continue;
        Text server;
        server.Add(c.server, c.length);
        ++found;
        if (sweep.sink != nullptr) sweep.sink(sweep.context, Kind::Place, server.s, "", c.pid);
        if (sweep.free) {
            unsigned char zero[kPlaceSize] = {};
            detail::WriteAt(fd, zero, sizeof zero, static_cast<off_t>(kFirstPlace + i * kPlaceSize));
        }
    }

    // The files of a server that no place (left) carries.
    const int dir = ::open(sweep.where.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return found;
    alignas(8) char buffer[8192];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const auto* e = reinterpret_cast<const detail::Getdents*>(buffer + at);
            at += e->reclen;
            Kind kind;
            const char* server;
            size_t length;
            if (!detail::FileOfServer(e->name, me, kind, server, length)) continue;
            if (sweep.pid != 0 ? !detail::SameName(server, length, sweep.name, nameLength)
                               : !OfRun(server, length, sweep.run))
                continue;
            bool held = false;
            for (const Chosen& c : places)
                held = held || (c.server != nullptr && !c.chosen && detail::SameName(c.server, c.length, server, length));
            if (held) continue;
            Text name;
            name.Add(server, length);
            ++found;
            if (sweep.sink != nullptr) sweep.sink(sweep.context, kind, name.s, e->name, 0);
            if (sweep.free) ::unlinkat(dir, e->name, 0);
        }
    }
    ::close(dir);
    return found;
}

}  // namespace jack_registry
