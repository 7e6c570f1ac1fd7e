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
// pthread_create, which binds ahead of the checker's own (GCC's runtime is a
// library the dynamic linker searches after the program; clang's is linked
// into the program, where its pthread_create is a weak definition).
// A call made from GLib's library gets a start routine that turns the
// thread's access checks off before GLib's code runs; every call is passed on
// to the checker's own pthread_create (its interceptor, by the name both
// GCC's and clang's runtimes give it), so each thread is still known to the
// checker, and its locks and waits still order the other threads.
//
// Code of ours must never run on such a thread, since its races there would
// pass unseen: a function of ours handed to g_thread_new, GThreadPool or
// g_task_run_in_thread stops the program instead, naming the function. The
// compiler starts every function of ours (each one not inlined into another)
// with a call to __tsan_func_entry; each
// executable is linked with --wrap=__tsan_func_entry (CMakeLists.txt), so
// that those calls reach the wrapper below, which aborts on an unchecked
// thread and otherwise passes the call on: one thread-local test per call.
// This file itself is built without the checker's instrumentation, or the
// wrapper would enter itself.
//
// What stays unseen: GLib's (or another library's) own code on such a thread
// reading or writing memory of ours with no function of ours on the thread,
// for instance a pool whose function is g_strdup copying a text the main
// thread rewrites, or GIO's workers filling a buffer of ours for an
// asynchronous read. Memory of ours is handed to GLib's threads only with
// its ownership, never while the program still touches it.
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/sanitizer_loaded_from.h"

extern "C" {
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
void __real___tsan_func_entry(void* callerPc);
int __interceptor_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg);
int __sanitizer_symbolize_pc(void* pc, const char* format, char* out, size_t size);
void __sanitizer_print_stack_trace();
}

namespace {

// True on a thread GLib started, from its start until its checks return.
// Only its own thread reads or writes it.
thread_local bool t_unchecked = false;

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
    t_unchecked = false;
    __tsan_ignore_thread_end();
}

void MakeUncheckedKey() { pthread_key_create(&g_uncheckedKey, EndUncheckedRound); }

void* RunUnchecked(void* p) {
    const GlibStart start = *static_cast<GlibStart*>(p);
    delete static_cast<GlibStart*>(p);
    __tsan_ignore_thread_begin();
    t_unchecked = true;
    pthread_setspecific(g_uncheckedKey, reinterpret_cast<void*>(kRoundsBeforeChecksReturn));
    return start.routine(start.arg);
}

// True when the return address lies in GLib's library (libglib-2.0.so.*).
bool CalledFromGlib(const void* returnAddress) { return LoadedFrom(returnAddress, "libglib-2.0.so"); }

[[noreturn]] __attribute__((noinline)) void StopOursOnUncheckedThread(void* pcInFunction) {
    char function[1024] = "(a function the checker cannot name)";
    __sanitizer_symbolize_pc(pcInFunction, "%f %L", function, sizeof function);
    std::fprintf(stderr,
                 "ThreadSanitizer tree: code of ours, %s, runs on a thread GLib started, whose accesses the checker "
                 "leaves unchecked (tests/tsan_glib_threads.cpp): its races would pass unseen. Run it on a thread "
                 "the program starts itself. Stack:\n",
                 function);
    __sanitizer_print_stack_trace();
    std::abort();
}

}  // namespace

extern "C" void __wrap___tsan_func_entry(void* callerPc) {
    if (__builtin_expect(t_unchecked, false)) StopOursOnUncheckedThread(__builtin_return_address(0));
    __real___tsan_func_entry(callerPc);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg) {
    if (!CalledFromGlib(__builtin_return_address(0))) return __interceptor_pthread_create(thread, attr, routine, arg);
    pthread_once(&g_uncheckedKeyOnce, MakeUncheckedKey);
    auto* start = new GlibStart{routine, arg};
    const int result = __interceptor_pthread_create(thread, attr, RunUnchecked, start);
    if (result != 0) delete start;
    return result;
}
