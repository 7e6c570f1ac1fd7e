// Auto-reset events and the cooperative suspension of threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/system/threads.h"
#include "tests/eventually.h"

namespace {

using namespace std::chrono_literals;

// Shared between the test and the thread running LoopProc: the auto-reset event the thread waits
// on, its wait in milliseconds (INFINITE blocks until a signal, 1 makes the thread poll), the flag
// that ends the loop, and the number of waits that ended with the signal.
struct Loop {
    EventHandle event = CreateAutoResetEvent();
    uint32_t wait = INFINITE;
    std::atomic<bool> run{true};
    std::atomic<int> woken{0};
};

// Each pass calls ThreadParkPoint before waiting, which is where a suspended thread stops. Only a
// WAIT_OBJECT_0 result counts as a wake, so the 1 ms timeouts of a polling loop leave woken
// unchanged.
uint32_t LoopProc(void* p) {
    auto* l = static_cast<Loop*>(p);
    while (l->run) {
        ThreadParkPoint();
        if (WaitForSingleObject(l->event, l->wait) == WAIT_OBJECT_0) ++l->woken;
    }
    return 0;
}

// The order matters. run is cleared first so that the next loop check exits. ResumeThread releases
// a parked thread and SetEvent ends an INFINITE wait; without either, the join could wait forever.
// The event is closed only after the join, since the thread may still be waiting on it.
void End(Loop& l, ThreadHandle t) {
    l.run = false;
    ResumeThread(t);
    SetEvent(l.event);
    JoinPlatformThread(t);
    CloseEvent(l.event);
}

TEST(ThreadsTest, EventIsAutoResetAndWaitsTimeOut) {
    EventHandle e = CreateAutoResetEvent();
    EXPECT_EQ(WaitForSingleObject(e, 1), WAIT_TIMEOUT);
    SetEvent(e);
    SetEvent(e);  // signals do not add up
    EXPECT_EQ(WaitForSingleObject(e, 1), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 1), WAIT_TIMEOUT);
    SetEvent(e);
    // ResetEvent drops the pending signal, so the next wait times out.
    ResetEvent(e);
    EXPECT_EQ(WaitForSingleObject(e, 1), WAIT_TIMEOUT);
    CloseEvent(e);
}

TEST(ThreadsTest, ThreadWaitingForItsEventCountsAsParkedAndKeepsTheSignal) {
    Loop l;
    ThreadHandle t = CreatePlatformThread(LoopProc, &l, true);
    ASSERT_NE(t, nullptr);
    SetEvent(l.event);
    // The signal from SetEvent stays pending while the thread is held. A thread that ran anyway
    // would have taken it within this pause.
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(l.woken, 0) << "a thread created suspended must not run";
    ResumeThread(t);
    ASSERT_TRUE(Eventually([&] { return l.woken == 1; }, 2s));

    SuspendThread(t);  // returns at once: the thread waits for its event
    SetEvent(l.event);
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(l.woken, 1) << "a suspended thread takes no signal";
    ResumeThread(t);
    EXPECT_TRUE(Eventually([&] { return l.woken == 2; }, 2s)) << "the signal waited for the resume";
    End(l, t);
}

TEST(ThreadsTest, SuspendParksARunningThreadAtTheTopOfItsLoop) {
    Loop l;
    l.wait = 1;  // a polling thread
    ThreadHandle t = CreatePlatformThread(LoopProc, &l, false);
    // More than three passes show that the thread is running its loop before it is suspended.
    ASSERT_TRUE(Eventually([&] { return ThreadLoopCount(t) > 3; }, 2s));
    SuspendThread(t);
    // The count is read just after SuspendThread returns. The check 20 ms later expects no further
    // pass, so the test relies on the thread being parked by the time SuspendThread returns.
    const uint64_t parked = ThreadLoopCount(t);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ThreadLoopCount(t), parked);
    ResumeThread(t);
    EXPECT_TRUE(Eventually([&] { return ThreadLoopCount(t) > parked + 3; }, 2s));
    End(l, t);
}

}  // namespace
