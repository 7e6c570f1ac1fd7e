// Small planted races for the thread checker's canary (tests/tsan/): each case
// runs one unsynchronized pair of accesses, the kind the checker must report
// when one side is ours and must leave alone when both are GLib's own.
// Usage: tsan_planted_races CASE; prints "planted: CASE ran" once the case has
// run to its end (a report halts the program before that).
//
// Each pair is a race on every run, whatever the order the threads happen to
// take: nothing the checker sees orders the two accesses (no lock, no
// acquiring load, no join or thread start between them), so it reports the
// second access it sees, whichever that is.
#include <gio/gio.h>
#include <glib.h>
#include <sched.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

// --- A thread of ours and a main-loop callback of ours write one int --------

// Read once more at the end, so that the compiler keeps both writes.
int g_sharedCount = 0;

__attribute__((noinline)) void WriteCountFromOurThread() { g_sharedCount = 1; }

__attribute__((noinline)) gboolean WriteCountFromMainLoopCallback(gpointer loop) {
    g_sharedCount = 2;
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

void ThreadVersusMainLoopCallback() {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::thread ours(WriteCountFromOurThread);
    g_timeout_add(10, WriteCountFromMainLoopCallback, loop);
    g_main_loop_run(loop);
    ours.join();
    g_main_loop_unref(loop);
    std::printf("count %d\n", g_sharedCount);
}

// --- A g_new0 block filled by our thread, published with a relaxed store ----

std::atomic<int*> g_published{nullptr};

__attribute__((noinline)) void FillAndPublishBlock() {
    int* block = g_new0(int, 4);
    for (int i = 0; i < 4; ++i) block[i] = 10 * (i + 1);
    g_published.store(block, std::memory_order_relaxed);
}

__attribute__((noinline)) int ReadPublishedBlock() {
    int* block;
    while ((block = g_published.load(std::memory_order_relaxed)) == nullptr) sched_yield();
    return block[3];
}

void BlockPublishedRelaxed() {
    std::thread filler(FillAndPublishBlock);
    const int last = ReadPublishedBlock();
    filler.join();
    g_free(g_published.load());
    std::printf("read %d\n", last);
}

// --- GLib on the main thread copies a text that our thread writes -----------

char g_title[32];
std::atomic<bool> g_titleWritten{false};

// Written through the C library, whose writes the checker records (a copy of
// a constant the compiler turns into plain stores would go unseen). The
// tree's helper stands in front of snprintf, to leave the calls JACK's
// library makes unchecked (tests/tsan_jack_formatting.cpp): this case also
// shows that a call of ours goes on checked.
__attribute__((noinline)) void WriteTitleFromOurThread() {
    std::snprintf(g_title, sizeof g_title, "untitled song %d", 1);
    g_titleWritten.store(true, std::memory_order_relaxed);
}

__attribute__((noinline)) gchar* CopyTitleThroughGlib() {
    while (!g_titleWritten.load(std::memory_order_relaxed)) sched_yield();
    return g_strdup(g_title);
}

void GlibCopiesOurText() {
    std::thread writer(WriteTitleFromOurThread);
    gchar* copy = CopyTitleThroughGlib();
    writer.join();
    std::printf("copied \"%s\"\n", copy);
    g_free(copy);
}

// --- GLib alone: the main thread builds strings, pool threads g_free them ---
// The pool's threads start with the pool, before the strings exist, and the
// strings reach them through GLib's queue, whose futex lock the checker does
// not see. The pool's function is g_free itself, so both sides are GLib's.

void GlibPoolFreesMainThreadStrings() {
    constexpr int kStrings = 256;
    GThreadPool* pool =
        g_thread_pool_new(reinterpret_cast<GFunc>(reinterpret_cast<void (*)()>(g_free)), nullptr, 4, TRUE, nullptr);
    for (int i = 0; i < kStrings; ++i) g_thread_pool_push(pool, g_strdup_printf("pattern %03d", i), nullptr);
    g_thread_pool_free(pool, FALSE, TRUE);
    std::printf("freed %d strings on the pool's threads\n", kStrings);
}

// --- Functions of ours run on threads GLib starts -----------------------------
// Each function of ours below runs on a thread GLib started and writes an int
// that the main thread writes too, with nothing between the two writes that
// the checker sees. The checks are off on GLib's threads, so the race itself
// is not reported: the program must stop when the function is entered.

int g_poolCount = 0;
int g_glibThreadCount = 0;
int g_taskCount = 0;

__attribute__((noinline)) void CountOnGlibPoolThread(gpointer, gpointer) { g_poolCount = 1; }

void OursOnGlibPoolThread() {
    GThreadPool* pool = g_thread_pool_new(CountOnGlibPoolThread, nullptr, 1, FALSE, nullptr);
    g_thread_pool_push(pool, GINT_TO_POINTER(1), nullptr);
    g_poolCount = 2;
    g_thread_pool_free(pool, FALSE, TRUE);
    std::printf("count %d\n", g_poolCount);
}

__attribute__((noinline)) gpointer CountOnGlibThread(gpointer) {
    g_glibThreadCount = 1;
    return nullptr;
}

void OursThroughGThreadNew() {
    GThread* thread = g_thread_new("planted", CountOnGlibThread, nullptr);
    g_glibThreadCount = 2;
    g_thread_join(thread);
    std::printf("count %d\n", g_glibThreadCount);
}

__attribute__((noinline)) void CountInTaskThread(GTask*, gpointer, gpointer, GCancellable*) { g_taskCount = 1; }

void QuitWhenTaskEnds(GObject*, GAsyncResult*, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); }

void OursAsTaskThreadFunction() {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GTask* task = g_task_new(nullptr, nullptr, QuitWhenTaskEnds, loop);
    g_task_run_in_thread(task, CountInTaskThread);
    g_taskCount = 2;
    g_object_unref(task);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    std::printf("count %d\n", g_taskCount);
}

// --- Two locks of ours taken in both orders ---------------------------------
// A thread of ours takes the song lock and then the view lock; after it has
// ended, the main thread takes them the other way round. Nothing deadlocks on
// this run, but two threads doing so at once would: the checker's lock-order
// check must report it.

std::mutex g_songLock;
std::mutex g_viewLock;

__attribute__((noinline)) void LockSongThenView() {
    std::lock_guard song(g_songLock);
    std::lock_guard view(g_viewLock);
}

__attribute__((noinline)) void LockViewThenSong() {
    std::lock_guard view(g_viewLock);
    std::lock_guard song(g_songLock);
}

void LockOrderInversion() {
    std::thread ours(LockSongThenView);
    ours.join();
    LockViewThenSong();
    std::printf("locked both ways\n");
}

struct PlantedCase {
    const char* name;
    void (*run)();
};

constexpr PlantedCase kCases[] = {
    {"thread-vs-main-loop-callback", ThreadVersusMainLoopCallback},
    {"g_new0-block-published-relaxed", BlockPublishedRelaxed},
    {"glib-copies-our-text", GlibCopiesOurText},
    {"glib-pool-frees-main-thread-strings", GlibPoolFreesMainThreadStrings},
    {"ours-on-glib-pool-thread", OursOnGlibPoolThread},
    {"ours-through-g_thread_new", OursThroughGThreadNew},
    {"ours-as-g_task-thread-function", OursAsTaskThreadFunction},
    {"lock-order-inversion", LockOrderInversion},
};

}  // namespace

int main(int argc, char** argv) {
    const std::string wanted = argc == 2 ? argv[1] : "";
    for (const PlantedCase& c : kCases) {
        if (wanted != c.name) continue;
        c.run();
        std::printf("planted: %s ran\n", c.name);
        return 0;
    }
    std::fprintf(stderr, "usage: %s CASE, where CASE is one of:\n", argv[0]);
    for (const PlantedCase& c : kCases) std::fprintf(stderr, "  %s\n", c.name);
    return 2;
}
