// ThreadSanitizer builds only: when JACK's client library itself calls the C
// library's formatting functions (snprintf and its checked forms), the
// calling thread's accesses go unchecked for that call.
//
// The JACK clients of one process share one table of their semaphores, each
// entry with its name. A client's thread writes an entry's name (snprintf)
// when it first connects to that semaphore, and another client's thread reads
// the name (vsnprintf) when it reports an error on the semaphore, as every
// client's thread does when the server stops. The threads order those
// accesses through the server's futexes, which the checker does not see, and
// the library carries no function names: the report names only
// "libjack.so.0+0x...", so no suppression line can name its function
// (tests/tsan.supp). The program runs three clients (the audio output, the
// MIDI input and output), and a stop of the server under them made such a
// report now and then.
//
// How: as with pthread_create in tests/tsan_glib_threads.cpp, every
// executable of the ThreadSanitizer tree carries these definitions, which
// bind ahead of the checker's own. A call whose return address lies in JACK's
// library turns the thread's access checks off for the call alone; every
// call, checked or not, is passed on to the checker's interceptor of the
// function, so the text is formatted as before. A call from anywhere else
// (the program's code, any other library) is passed on as it came, checked.
// The caller's place goes onto the checker's stack first, as an instrumented
// function's entry puts it there (this file is not instrumented): a report
// then names the function of ours that called snprintf, where the
// interceptor alone would name this file's function in its place.
// tests/tsan/ checks that a race of ours through snprintf is still reported,
// naming that function.
//
// What stays unseen: JACK's library formatting a text of ours (a client or
// port name the program handed it) while a thread of ours rewrites it. The
// program hands JACK only names it no longer changes.
#include <cstdarg>
#include <cstddef>

#include "tests/sanitizer_loaded_from.h"

extern "C" {
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
// The checker's own entry hook, not the wrapper every program enters its
// functions through (tests/tsan_glib_threads.cpp), which stops a program
// entering a function on GLib's threads: GLib formats texts there too.
void __real___tsan_func_entry(void* callerPc);
void __tsan_func_exit();
int __interceptor_vsnprintf(char* out, size_t size, const char* format, va_list args);
int __interceptor___vsnprintf_chk(char* out, size_t size, int flag, size_t outSize, const char* format,
                                  va_list args);
}

namespace {

// True when the return address lies in JACK's client library (libjack.so.*).
bool CalledFromJack(const void* returnAddress) { return LoadedFrom(returnAddress, "libjack.so"); }

// One call passed on to the checker's interceptor: the caller's place on the
// checker's stack for the call, and the thread's checks off for it when JACK's
// library made it.
class CallFrom {
public:
    explicit CallFrom(void* returnAddress) : unchecked_(CalledFromJack(returnAddress)) {
        __real___tsan_func_entry(returnAddress);
        if (unchecked_) __tsan_ignore_thread_begin();
    }
    ~CallFrom() {
        if (unchecked_) __tsan_ignore_thread_end();
        __tsan_func_exit();
    }
    CallFrom(const CallFrom&) = delete;
    CallFrom& operator=(const CallFrom&) = delete;

private:
    bool unchecked_;
};

}  // namespace

extern "C" int vsnprintf(char* out, size_t size, const char* format, va_list args) {
    const CallFrom call(__builtin_return_address(0));
    return __interceptor_vsnprintf(out, size, format, args);
}

extern "C" int snprintf(char* out, size_t size, const char* format, ...) {
    const CallFrom call(__builtin_return_address(0));
    va_list args;
    va_start(args, format);
    const int result = __interceptor_vsnprintf(out, size, format, args);
    va_end(args);
    return result;
}

extern "C" int __vsnprintf_chk(char* out, size_t size, int flag, size_t outSize, const char* format, va_list args) {
    const CallFrom call(__builtin_return_address(0));
    return __interceptor___vsnprintf_chk(out, size, flag, outSize, format, args);
}

extern "C" int __snprintf_chk(char* out, size_t size, int flag, size_t outSize, const char* format, ...) {
    const CallFrom call(__builtin_return_address(0));
    va_list args;
    va_start(args, format);
    const int result = __interceptor___vsnprintf_chk(out, size, flag, outSize, format, args);
    va_end(args);
    return result;
}
