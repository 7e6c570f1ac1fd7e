// AddressSanitizer builds only: GLib's first block of quark names is not
// counted as a leak.
//
// GLib keeps the names of its quarks in an array that its library constructor
// allocates for 2,048 of them (16 KiB). When a program makes more quarks than
// that (the toolkit does, once its input methods and file chooser have run),
// GLib copies the array into a larger one and drops the old one on purpose,
// so that readers never need a lock. The leak checker then reports those
// 16 KiB at exit, under a stack that ends at g_malloc (the system's libraries
// keep no frame pointers), which no suppression line can name without naming
// every allocation GLib makes for us.
//
// So this file watches the allocations made before main(): the 16 KiB block
// allocated from within libglib while its constructor runs is marked with
// __lsan_ignore_object once our own constructors run. That one block alone is
// left out; every other allocation, GLib's included, stays checked.
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>
#include <unwind.h>

#include <atomic>
#include <cstddef>
#include <cstring>

// The sanitizer runtime's allocation hooks (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

constexpr size_t kQuarkBlock = 2048 * sizeof(char*);

std::atomic<bool> g_watching{true};
std::atomic<const void*> g_quarkBlock{nullptr};

// True when a frame of the current stack lies in GLib's library.
_Unwind_Reason_Code LookForGlib(_Unwind_Context* context, void* found) {
    Dl_info info;
    const void* ip = reinterpret_cast<const void*>(_Unwind_GetIP(context));
    if (ip != nullptr && ::dladdr(ip, &info) != 0 && info.dli_fname != nullptr &&
        std::strstr(info.dli_fname, "libglib-2.0.so") != nullptr) {
        *static_cast<bool*>(found) = true;
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

void OnMalloc(const volatile void* block, size_t size) {
    if (size != kQuarkBlock || !g_watching.load(std::memory_order_relaxed) ||
        g_quarkBlock.load(std::memory_order_relaxed) != nullptr)
        return;
    bool inGlib = false;
    _Unwind_Backtrace(LookForGlib, &inGlib);
    if (inGlib) g_quarkBlock.store(const_cast<const void*>(block), std::memory_order_relaxed);
}

void OnFree(const volatile void* block) {
    // Freed after all (another GLib): nothing to leave out.
    if (block == g_quarkBlock.load(std::memory_order_relaxed)) g_quarkBlock.store(nullptr, std::memory_order_relaxed);
}

// Runs before the constructors of the libraries the program loads.
void Watch() { __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree); }
__attribute__((section(".preinit_array"), used)) void (*const g_watch)() = Watch;

// Runs after them: GLib's constructor has made its block.
__attribute__((constructor)) void LeaveTheQuarkBlockOut() {
    g_watching.store(false, std::memory_order_relaxed);
    if (const void* block = g_quarkBlock.load(std::memory_order_relaxed)) __lsan_ignore_object(block);
}

}  // namespace
