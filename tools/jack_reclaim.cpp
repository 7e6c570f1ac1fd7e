// Frees the places that dead test servers of this project hold in the
// machine's JACK server registry, before the test scripts start servers of
// their own.
//
//   jack_reclaim [--registry FILE] [--lock-key KEY] [--sockets DIR]
//
// The registry (/dev/shm/jack-shm-registry) has room for eight servers. A
// server that ends normally gives its place back; one that is killed outright
// keeps it, and a server only takes a place back from a dead one of its own
// name. The test servers are named after the process that starts them, so
// every killed one (a test run stopped from outside, say) holds its place for
// good, and after eight of them no server starts at all ("Too many servers
// already active").
//
// A place is freed only when all of these hold:
//   - it is this user's: JACK names a place "jack-UID:SERVER:";
//   - SERVER is a name the test scripts and fixtures give their servers
//     (mc-ci-N, mc-ci-tsan-N, mc-app-N, mc-live-N, mc-measure-N; N the
//     starting process's id);
//   - the server does not answer: its socket (DIR/jack_SERVER_UID_0) is there
//     and refuses a connection. A server in another process namespace that
//     shares the folder still answers; a server that is starting has taken
//     its place before it made its socket;
//   - no process of that id is running here (a server starting here).
// Everything else is left as it is: other users' servers, servers of other
// names, live ones. The registry is changed only under the lock JACK itself
// takes (a System V semaphore, key 0x282929); when that cannot be had within
// two seconds, nothing is written. A registry of another layout than this
// version of JACK's is left alone.
//
// The options name another registry file, semaphore key and socket folder
// (for tests). Prints one line per place freed, and why it wrote nothing when
// it could not lock; exits 0 then too, and also when there is nothing to do;
// 2 for a bad option.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/sem.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The registry's header as JACK lays it out: a magic word, a protocol
// number, the kind of shared memory, the registry's size, the header's
// length, the length of one segment entry, then the server places.
constexpr uint32_t kMagic = 0x4A41434B;  // "JACK"
constexpr int kServers = 8;
constexpr size_t kNameSize = 257;
struct Place {
    int32_t pid;
    char name[kNameSize];
};
constexpr size_t kFirstPlace = 24;
constexpr key_t kLockKey = 0x282929;  // the semaphore JACK locks the registry with

// The names the test scripts (scripts/test.sh, scripts/measure_audio.sh) and
// the test fixtures (tests/jack_server.h) give their servers: a prefix, then
// a process id.
bool OursByName(const std::string& server) {
    for (const char* prefix : {"mc-ci-tsan-", "mc-ci-", "mc-app-", "mc-live-", "mc-measure-"}) {
        const size_t n = std::strlen(prefix);
        if (server.compare(0, n, prefix) != 0) continue;
        const std::string rest = server.substr(n);
        if (!rest.empty() && rest.size() <= 10 && rest.find_first_not_of("0123456789") == std::string::npos)
            return true;
    }
    return false;
}

// Splits a place's name "jack-UID:SERVER:" into its user and server; false
// for another form.
bool ParsePlaceName(const std::string& name, uid_t& uid, std::string& server) {
    if (name.compare(0, 5, "jack-") != 0) return false;
    const size_t colon = name.find(':', 5);
    if (colon == std::string::npos || colon == 5 || name.back() != ':' || colon + 1 >= name.size() - 1) return false;
    const std::string digits = name.substr(5, colon - 5);
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    uid = static_cast<uid_t>(std::strtoul(digits.c_str(), nullptr, 10));
    server = name.substr(colon + 1, name.size() - colon - 2);
    return true;
}

// True when the socket at `path` exists and refuses a connection: nothing
// listens there any more.
bool Refuses(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 &&
                         errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

bool Running(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

int Usage() {
    std::fprintf(stderr, "usage: jack_reclaim [--registry FILE] [--lock-key KEY] [--sockets DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string registry = "/dev/shm/jack-shm-registry";
    std::string sockets = "/dev/shm";
    key_t lockKey = kLockKey;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (option == "--registry") {
            registry = value;
        } else if (option == "--sockets") {
            sockets = value;
        } else if (option == "--lock-key") {
            char* end = nullptr;
            errno = 0;
            const long long key = std::strtoll(value, &end, 0);
            if (errno != 0 || end == value || *end != '\0' || key < 0 || key > 0x7FFFFFFF) return Usage();
            lockKey = static_cast<key_t>(key);
        } else {
            return Usage();
        }
    }

    const int fd = ::open(registry.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return 0;  // no registry: no server has run since the machine started
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kFirstPlace + kServers * sizeof(Place))) {
        ::close(fd);
        return 0;
    }
    void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return 0;
    auto* base = static_cast<unsigned char*>(map);
    uint32_t magic = 0, headerLength = 0;
    std::memcpy(&magic, base, 4);
    std::memcpy(&headerLength, base + 16, 4);
    if (magic != kMagic || headerLength != kFirstPlace + kServers * sizeof(Place)) {
        std::fprintf(stderr, "jack_reclaim: the JACK registry has another layout; left alone\n");
        ::munmap(map, static_cast<size_t>(st.st_size));
        return 0;
    }

    const int lock = ::semget(lockKey, 1, 0);
    sembuf take{0, -1, SEM_UNDO}, give{0, 1, SEM_UNDO};
    const timespec wait{2, 0};
    if (lock < 0 || ::semtimedop(lock, &take, 1, &wait) != 0) {
        std::fprintf(stderr, "jack_reclaim: cannot lock the JACK registry (%s); left alone\n",
                     lock < 0 ? "no lock semaphore" : std::strerror(errno));
        ::munmap(map, static_cast<size_t>(st.st_size));
        return 0;
    }
    const uid_t me = ::getuid();
    for (int i = 0; i < kServers; ++i) {
        Place place;
        unsigned char* at = base + kFirstPlace + i * sizeof(Place);
        std::memcpy(&place, at, sizeof place);
        if (place.pid == 0) continue;
        place.name[kNameSize - 1] = '\0';
        uid_t uid = 0;
        std::string server;
        if (!ParsePlaceName(place.name, uid, server) || uid != me || !OursByName(server)) continue;
        const std::string socket = sockets + "/jack_" + server + "_" + std::to_string(uid) + "_0";
        if (!Refuses(socket) || Running(place.pid)) continue;
        std::printf("jack_reclaim: freed the place of %s (its server, process %d, does not answer)\n",
                    server.c_str(), place.pid);
        std::memset(at, 0, sizeof place);
    }
    ::semop(lock, &give, 1);
    ::munmap(map, static_cast<size_t>(st.st_size));
    return 0;
}
