// ThreadSanitizer builds only: the threads that GLib starts for its own work
// (its worker pools, its "gmain" and D-Bus threads, the threads Pango and the
// file chooser start through it) run with their memory accesses unchecked.
//
// GLib hands work between those threads through its own futex locks, which the
// checker does not see, so each handover (a pool thread freeing a string that
// the main thread built, two pool threads sharing a folder stream) shows as a
// race, and the reports name no function: GLib's internals carry no names.
// The program itself never runs code on those threads: it starts its threads
// itself (the audio, MIDI and render threads, the libraries' JACK threads),
// never through GLib (g_thread_new, GThreadPool, GTask). So every thread the
// program starts stays checked, and so does the main thread, GLib's and the
// toolkit's calls on it included; tests/tsan/ checks both.
//
// How: every executable of the ThreadSanitizer tree carries this definition of
// pthread_create, which the dynamic linker binds ahead of the checker's own.
// A call made from GLib's library gets a start routine that turns the
// thread's access checks off before GLib's code runs; every call is passed on
// to the checker's pthread_create, so each thread is still known to the
// checker, and its locks and waits still order the other threads.
#include <dlfcn.h>
#include <pthread.h>

#include <cstdint>
#include <cstring>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace {

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct GlibStart {
    void* (*routine)(void*);
    void* arg;
};

// The checks stay off until the thread's last moments: GLib's per-thread data
// (its slice magazines, the thread's own record) is freed by thread-specific
// destructors that run after the start routine has returned, and the checker
// ends a thread in the last of the C library's destructor rounds (4). This
// key's destructor asks for two more rounds and turns the checks back on in
// the third, after GLib's destructors and before the checker's.
pthread_key_t g_uncheckedKey;
pthread_once_t g_uncheckedKeyOnce = PTHREAD_ONCE_INIT;
constexpr uintptr_t kRoundsBeforeChecksReturn = 3;

void EndUncheckedRound(void* value) {
    const uintptr_t rounds = reinterpret_cast<uintptr_t>(value);
    if (rounds > 1) {
        pthread_setspecific(g_uncheckedKey, reinterpret_cast<void*>(rounds - 1));
        return;
    }
    __tsan_ignore_thread_end();
}

void MakeUncheckedKey() { pthread_key_create(&g_uncheckedKey, EndUncheckedRound); }

void* RunUnchecked(void* p) {
    const GlibStart start = *static_cast<GlibStart*>(p);
    delete static_cast<GlibStart*>(p);
    __tsan_ignore_thread_begin();
    pthread_setspecific(g_uncheckedKey, reinterpret_cast<void*>(kRoundsBeforeChecksReturn));
    return start.routine(start.arg);
}

// True when the return address lies in GLib's library (libglib-2.0.so.*).
bool CalledFromGlib(const void* returnAddress) {
    Dl_info info;
    if (dladdr(returnAddress, &info) == 0 || info.dli_fname == nullptr) return false;
    const char* slash = std::strrchr(info.dli_fname, '/');
    const char* name = slash != nullptr ? slash + 1 : info.dli_fname;
    return std::strncmp(name, "libglib-2.0.so", std::strlen("libglib-2.0.so")) == 0;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg) {
    static const CreateThread next = reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!CalledFromGlib(__builtin_return_address(0))) return next(thread, attr, routine, arg);
    pthread_once(&g_uncheckedKeyOnce, MakeUncheckedKey);
    auto* start = new GlibStart{routine, arg};
    const int result = next(thread, attr, RunUnchecked, start);
    if (result != 0) delete start;
    return result;
}
