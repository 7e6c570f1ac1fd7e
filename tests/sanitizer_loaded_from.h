// Where a call came from, for the sanitizer helpers that treat the calls of
// one library apart (tests/tsan_glib_threads.cpp, tests/tsan_jack_formatting.cpp).
#pragma once

#include <cstring>

#include <dlfcn.h>

// True when `address` lies in a loaded library whose file name begins with
// `prefix` ("libglib-2.0.so", "libjack.so").
inline bool LoadedFrom(const void* address, const char* prefix) {
    Dl_info info;
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
    const char* slash = std::strrchr(info.dli_fname, '/');
    const char* name = slash != nullptr ? slash + 1 : info.dli_fname;
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}
