// Frees the places that dead test servers of this project hold in the
// machine's JACK server registry, and removes the files they left: before the
// test scripts start servers of their own, those of the test runs that have
// ended; at the end of a run, after its check (tools/jack_leftovers), that
// run's own.
//
//   jack_reclaim [--run RUN] [--registry FILE] [--lock-key KEY] [--folder DIR]
//
// The registry (/dev/shm/jack-shm-registry) has room for eight servers. A
// server that ends cleanly gives its place back; one that dies (killed
// outright, or killed by a signal while it shuts down) keeps it, with no
// socket left or with one that nothing listens on, and a server only takes a
// place back from a dead one of its own name. The test servers are named
// after the run and the process that start them, so every dead one holds its
// place for good, and after eight of them no server starts at all ("Too many
// servers already active").
//
// A place is freed when all of these hold (tools/jack_registry.h):
//   - it is this user's: JACK names a place "jack-UID:SERVER:";
//   - SERVER is a name the test scripts and fixtures give their servers,
//     which carries the id of the run that started it (mc-ci-RUN,
//     mc-measure-RUN, mc-app-RUN-PID, mc-live-RUN-PID; RUN is "rNtS", N the
//     process that began the run, S its start in seconds), or one of the
//     earlier form without a run id (mc-ci-N, mc-ci-tsan-N, mc-app-N,
//     mc-live-N, mc-measure-N), whose run is process N's;
//   - with --run, RUN is that run; without it, the run has ended (its process
//     runs no more): a run still going may be freeing its own servers' places
//     itself, and its own check judges what it left;
//   - no process of the place's id is running here;
//   - its socket (DIR/jack_SERVER_UID_0) is gone or refuses a connection: a
//     server in another process namespace that shares the folder still
//     answers.
// With the place go the segment entries of its process and their files
// (DIR/jack-UID-N), and the files of its name (its socket and semaphore
// files, DIR/jack_sem.UID_SERVER_*). The files of such a test server's name
// that no place carries at all are removed too. Everything else is left as it
// is: other users' servers, servers of other names or of other runs, live
// ones. The registry and the folder are changed only under the lock JACK
// itself takes (a System V semaphore, key 0x282929); when that cannot be had
// within two seconds, nothing is changed. A registry of another layout than
// this version of JACK's is left alone.
//
// --registry, --lock-key and --folder name another registry file, semaphore
// key and folder (for tests). Prints one line per place freed and per file removed, and why it
// changed nothing when it could not lock; exits 0 then too, and also when
// there is nothing to do; 2 for a bad option.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/jack_registry.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: jack_reclaim [--run RUN] [--registry FILE] [--lock-key KEY] [--folder DIR]\n");
    return 2;
}

void Tell(void* context, jack_registry::Kind kind, const char* server, const char* file, pid_t pid) {
    const auto* folder = static_cast<const std::string*>(context);
    using jack_registry::Kind;
    switch (kind) {
        case Kind::Place:
            std::printf("jack_reclaim: freed the place of %s (its server, process %d, has ended)\n", server, pid);
            break;
        case Kind::Segment:
            std::printf("jack_reclaim: freed segment %s of %s (process %d)\n", file, server, pid);
            break;
        case Kind::Socket:
        case Kind::Semaphore:
            std::printf("jack_reclaim: removed %s/%s of %s\n", folder->c_str(), file, server);
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    jack_registry::Where where;
    std::string registry = where.registry, folder = where.folder;
    const char* run = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (option == "--run") {
            if (!jack_registry::IsRunId(value, std::strlen(value))) return Usage();
            run = value;
        } else if (option == "--registry") {
            registry = value;
        } else if (option == "--folder") {
            folder = value;
        } else if (option == "--lock-key") {
            char* end = nullptr;
            errno = 0;
            const long long key = std::strtoll(value, &end, 0);
            if (errno != 0 || end == value || *end != '\0' || key < 0 || key > 0x7FFFFFFF) return Usage();
            where.lockKey = static_cast<key_t>(key);
        } else {
            return Usage();
        }
    }
    where.registry = registry.c_str();
    where.folder = folder.c_str();

    jack_registry::Sweep sweep;
    sweep.where = where;
    sweep.run = run;
    sweep.free = true;
    sweep.sink = Tell;
    sweep.context = &folder;
    jack_registry::Outcome outcome;
    jack_registry::SweepLeftovers(sweep, outcome);
    if (outcome == jack_registry::Outcome::OtherLayout)
        std::fprintf(stderr, "jack_reclaim: the JACK registry has another layout; left alone\n");
    if (outcome == jack_registry::Outcome::NoLock) std::fprintf(stderr, "jack_reclaim: cannot lock the JACK registry; left alone\n");
    return 0;
}
