// Names what dead test servers of this project left in the machine's JACK
// server registry and beside it, for the test command's last check: a test
// run must give back every place its servers took and remove every file they
// made.
//
//   jack_leftovers [--run RUN] [--registry FILE] [--lock-key KEY] [--folder DIR]
//
// A leftover is what tools/jack_reclaim frees (tools/jack_registry.h): the
// place of a dead test server of this user, the segment entries of its
// process, and the files in the folder (/dev/shm) of a test server's name that
// no place carries any more or that a dead one's place carries: its socket
// jack_NAME_UID_0, its semaphore files jack_sem.UID_NAME_*, its segments
// jack-UID-N. A test server's name carries the id of the test run that
// started it (mc-ci-RUN, mc-measure-RUN, mc-app-RUN-PID, mc-live-RUN-PID):
// with --run, only the leftovers of that run are named (a run's check judges
// what it left itself, never another run's on the same machine); without it,
// those of every run that has ended. The registry and the folder are read
// under JACK's lock, so that a server starting or ending meanwhile is not
// taken for a dead one; nothing is changed. A live server, another user's,
// one of another name or of another run are not leftovers.
//
// Prints one line per leftover and exits 1 when there is any; exits 0 when
// there is none (or no registry at all); 2 for a bad option, when the
// registry is of another layout than this version of JACK's, or when its lock
// cannot be had within ten seconds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/jack_registry.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: jack_leftovers [--run RUN] [--registry FILE] [--lock-key KEY] [--folder DIR]\n");
    return 2;
}

void Tell(void* context, jack_registry::Kind kind, const char* server, const char* file, pid_t pid) {
    const auto* folder = static_cast<const std::string*>(context);
    using jack_registry::Kind;
    switch (kind) {
        case Kind::Place:
            std::printf("jack_leftovers: %s: its place in the registry (its process %d has ended)\n", server, pid);
            break;
        case Kind::Segment:
            std::printf("jack_leftovers: %s: segment %s of its process %d in the registry\n", server, file, pid);
            break;
        case Kind::Socket:
        case Kind::Semaphore:
            std::printf("jack_leftovers: %s: %s/%s\n", server, folder->c_str(), file);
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
    sweep.sink = Tell;
    sweep.context = &folder;
    sweep.lockSeconds = 10;
    jack_registry::Outcome outcome;
    const int found = jack_registry::SweepLeftovers(sweep, outcome);
    switch (outcome) {
        case jack_registry::Outcome::OtherLayout:
            std::fprintf(stderr, "jack_leftovers: the JACK registry has another layout; cannot tell\n");
            return 2;
        case jack_registry::Outcome::NoLock:
            std::fprintf(stderr, "jack_leftovers: cannot lock the JACK registry; cannot tell\n");
            return 2;
        default: break;
    }
    return found > 0 ? 1 : 0;
}
