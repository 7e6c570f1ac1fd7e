// The private session bus of the accessibility tests ends with the test's
// process however that ends: a test killed at its time limit leaves no bus
// (and so no accessibility bus or registry, which end with it) running on the
// machine.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/app/accessibility_bus.h"

using namespace accessibility_clients;

namespace {

TEST(AccessibilityBusTest, TheBusEndsWithTheTestProcessKilled) {
    const fs::path folder = fs::temp_directory_path() / ("mc-bus-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    // The bus's processes, orphaned by the killed process, come to this one,
    // which waits for them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        ::close(report[0]);
        AccessibilityBus bus(folder / "bus");
        const pid_t group = bus.Address().empty() ? 0 : bus.Group();
        if (::write(report[1], &group, sizeof group) != sizeof group) ::_exit(1);
        ::pause();  // until killed
        ::_exit(0);
    }
    ::close(report[1]);
    pid_t group = 0;
    const bool read = ::read(report[0], &group, sizeof group) == sizeof group;
    ::close(report[0]);
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    ASSERT_TRUE(read && group > 0) << "the bus did not start";

    bool gone = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWithin);
         !gone && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        while (::waitpid(-group, nullptr, WNOHANG) > 0) {
        }
        gone = ::kill(-group, 0) != 0 && errno == ESRCH;
    }
    EXPECT_TRUE(gone) << "the session bus outlived the test process that started it";
    if (!gone) {
        ::kill(-group, SIGKILL);
        while (::waitpid(-group, nullptr, 0) > 0) {
        }
    }
    fs::remove_all(folder);
}

}  // namespace
