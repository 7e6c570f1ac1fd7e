// Frees the places of JACK servers that have died in the machine's server
// registry, before the test script starts servers of its own.
//
//   jack_reclaim
//
// The registry (/dev/shm/jack-shm-registry) has room for eight servers. A
// server that ends normally gives its place back; one that is killed outright
// keeps it, and the server only takes a place back from a dead one of its own
// name. Test servers are named after the process that starts them, so every
// killed one (a CI run stopped from outside, say) holds its place for good,
// and after eight of them no server starts at all ("Too many servers already
// active"). This empties each place whose server process no longer exists,
// under the registry's own lock, and leaves everything else as it is. A
// registry of another layout than this version of JACK's is left alone.
// Prints one line per place freed; exits 0 also when there is nothing to do.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

bool Alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

int main() {
    const int fd = ::open("/dev/shm/jack-shm-registry", O_RDWR);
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

    const int lock = ::semget(kLockKey, 1, 0);
    sembuf take{0, -1, SEM_UNDO}, give{0, 1, SEM_UNDO};
    const bool locked = lock >= 0 && ::semop(lock, &take, 1) == 0;
    for (int i = 0; i < kServers; ++i) {
        Place place;
        unsigned char* at = base + kFirstPlace + i * sizeof(Place);
        std::memcpy(&place, at, sizeof place);
        if (place.pid == 0 || Alive(place.pid)) continue;
        place.name[kNameSize - 1] = '\0';
        std::printf("jack_reclaim: freed the place of %s (process %d is gone)\n", place.name, place.pid);
        std::memset(at, 0, sizeof place);
    }
    if (locked) ::semop(lock, &give, 1);
    ::munmap(map, static_cast<size_t>(st.st_size));
    return 0;
}
