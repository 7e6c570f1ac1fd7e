/*
 * Provides cooperative thread suspension and auto-reset events on top of std::thread and condition
 * variables. The single mutex g_sync guards every event and each thread's state, and each created
 * thread finds its own record through t_self. SuspendThread sets a flag, then waits on that
 * thread's condition variable until its state reads Parked. The thread is Parked when it stops at
 * ThreadParkPoint, while it waits without a timeout, before its procedure starts if created
 * suspended, and after that procedure returns. ResumeThread clears the flag and wakes both the
 * thread and any event it waits on.
 */
#include "platform/system/threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

// One mutex guards every event and every thread's park state, so that taking
// a signal and being counted as parked change together.
namespace {
std::mutex g_sync;
}  // namespace

struct PlatformEvent {
    std::condition_variable cv;
    bool signalled = false;
};

struct PlatformThread {
    enum class State { Running, Parked };
    std::condition_variable cv;
    // Written under g_sync, but read without it on ThreadParkPoint's fast path, hence atomic.
    std::atomic<bool> suspendRequested{false};
    State state = State::Running;
    PlatformEvent* waitingOn = nullptr;  // in an infinite wait on this event
    std::atomic<uint64_t> loops{0};
    // Stays zero until the new thread records its kernel id; CreatePlatformThread waits on that.
    pid_t tid = 0;
    ThreadProc proc = nullptr;
    void* param = nullptr;
    std::thread thread;
};

namespace {

// Null on threads not created here: their waits never count as parked and ThreadParkPoint does
// nothing.
thread_local PlatformThread* t_self = nullptr;

// Parks the calling platform thread while a suspension is pending. `lock` holds
// g_sync.
void ParkLocked(PlatformThread* self, std::unique_lock<std::mutex>& lock) {
    // A loop, because the wait can wake spuriously or on a notify meant for the waiter in
    // SuspendThread.
    while (self->suspendRequested.load(std::memory_order_relaxed)) {
        self->state = PlatformThread::State::Parked;
        self->cv.notify_all();
        self->cv.wait(lock);
    }
    self->state = PlatformThread::State::Running;
}

bool RaisePriority(pthread_t handle, pid_t tid) {
    sched_param sp{};
    // With a maximum of 99 this is 89; the clamp keeps it at 1 or more.
    sp.sched_priority = sched_get_priority_max(SCHED_RR) - 10;
    if (sp.sched_priority < 1) sp.sched_priority = 1;
    if (pthread_setschedparam(handle, SCHED_RR, &sp) == 0) return true;
    // Fallback when real-time scheduling is refused: nice value -11 for the kernel thread id.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), -11) == 0;
}

}  // namespace

EventHandle CreateAutoResetEvent() { return new (std::nothrow) PlatformEvent; }

void SetEvent(EventHandle event) {
    if (event == nullptr) return;
    std::lock_guard<std::mutex> lock(g_sync);
    event->signalled = true;
    event->cv.notify_all();
}

void ResetEvent(EventHandle event) {
    if (event == nullptr) return;
    std::lock_guard<std::mutex> lock(g_sync);
    event->signalled = false;
}

uint32_t WaitForSingleObject(EventHandle event, uint32_t ms) {
    if (event == nullptr) return WAIT_TIMEOUT;
    PlatformThread* self = t_self;
    std::unique_lock<std::mutex> lock(g_sync);
    // A timed wait does not count as parked, so a pending suspension waits until the thread
    // reaches a park point.
    if (ms != INFINITE) {
        const bool got = event->cv.wait_for(lock, std::chrono::milliseconds(ms), [event] { return event->signalled; });
        // Auto-reset: a successful wait consumes the signal.
        if (got) event->signalled = false;
        return got ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    if (self == nullptr) {
        event->cv.wait(lock, [event] { return event->signalled; });
        event->signalled = false;
        return WAIT_OBJECT_0;
    }
    // Waiting for a signal counts as parked; a signal is taken only while no
    // suspension is pending, so a suspended thread leaves it in the event.
    self->waitingOn = event;
    self->state = PlatformThread::State::Parked;
    self->cv.notify_all();
    for (;;) {
        if (!self->suspendRequested.load(std::memory_order_relaxed) && event->signalled) break;
        // Woken by SetEvent, or by ResumeThread through waitingOn.
        event->cv.wait(lock);
    }
    event->signalled = false;
    self->waitingOn = nullptr;
    self->state = PlatformThread::State::Running;
    return WAIT_OBJECT_0;
}

void CloseEvent(EventHandle event) { delete event; }

ThreadHandle CreatePlatformThread(ThreadProc proc, void* param, bool suspended) {
    auto* t = new (std::nothrow) PlatformThread;
    if (t == nullptr) return nullptr;
    t->proc = proc;
    t->param = param;
    t->suspendRequested.store(suspended, std::memory_order_release);
    // A thread created suspended counts as parked from the start.
    if (suspended) t->state = PlatformThread::State::Parked;
    try {
        t->thread = std::thread([t] {
            t_self = t;
            {
                std::unique_lock<std::mutex> lock(g_sync);
                // Recorded under the lock and announced, so the wait on the creating side cannot
                // miss it.
                t->tid = static_cast<pid_t>(syscall(SYS_gettid));
                t->cv.notify_all();
                // With suspended set, this parks before proc runs.
                ParkLocked(t, lock);
            }
            t->proc(t->param);
            std::lock_guard<std::mutex> lock(g_sync);
            // A finished thread counts as parked, so a later SuspendThread returns at once.
            t->state = PlatformThread::State::Parked;
            t->cv.notify_all();
        });
    } catch (...) {
        // Reached when std::thread fails to start a thread.
        delete t;
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(g_sync);
    t->cv.wait(lock, [t] { return t->tid != 0; });
    return t;
}

bool SetThreadTimeCritical(ThreadHandle thread) {
    if (thread == nullptr) return false;
    return RaisePriority(thread->thread.native_handle(), thread->tid);
}

bool RaiseCurrentThreadPriority() {
    return RaisePriority(pthread_self(), static_cast<pid_t>(syscall(SYS_gettid)));
}

void ResumeThread(ThreadHandle thread) {
    if (thread == nullptr) return;
    std::lock_guard<std::mutex> lock(g_sync);
    thread->suspendRequested.store(false, std::memory_order_relaxed);
    thread->cv.notify_all();
    if (thread->waitingOn != nullptr) thread->waitingOn->cv.notify_all();
}

void SuspendThread(ThreadHandle thread) {
    // Suspending itself would wait forever for its own park.
    if (thread == nullptr || thread == t_self) return;
    std::unique_lock<std::mutex> lock(g_sync);
    thread->suspendRequested.store(true, std::memory_order_relaxed);
    thread->cv.wait(lock, [thread] { return thread->state == PlatformThread::State::Parked; });
}

void ThreadParkPoint() {
    PlatformThread* self = t_self;
    if (self == nullptr) return;
    self->loops.fetch_add(1, std::memory_order_relaxed);
    // A fast path without the lock; ParkLocked checks the flag again under g_sync.
    if (!self->suspendRequested.load(std::memory_order_relaxed)) return;
    std::unique_lock<std::mutex> lock(g_sync);
    ParkLocked(self, lock);
}

uint64_t ThreadLoopCount(ThreadHandle thread) {
    return thread == nullptr ? 0 : thread->loops.load(std::memory_order_relaxed);
}

double ThreadCpuSeconds(ThreadHandle thread) {
    if (thread == nullptr) return 0.0;
    clockid_t cid;
    if (pthread_getcpuclockid(thread->thread.native_handle(), &cid) != 0) return 0.0;
    timespec ts{};
    if (clock_gettime(cid, &ts) != 0) return 0.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void JoinPlatformThread(ThreadHandle thread) {
    if (thread == nullptr) return;
    // A suspended thread is resumed first, or the join would never return.
    ResumeThread(thread);
    if (thread->thread.joinable()) thread->thread.join();
    delete thread;
}
