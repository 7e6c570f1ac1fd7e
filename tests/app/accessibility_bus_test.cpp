// The private session bus of the accessibility tests ends with the test's
// process however that ends: a test killed at its time limit leaves no bus
// (and so no accessibility bus or registry, which end with it) running on the
// machine.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "tests/app/accessibility_bus.h"

using namespace accessibility_clients;

namespace {

TEST(AccessibilityBusTest, TheBusEndsWithTheTestProcessKilled) {
    const fs::path folder = fs::temp_directory_path() / ("mc-bus-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const pid_t group = FromAKilledTest(
        [&] {
            // Never ended: the stand-in is killed with it still running.
            const auto* bus = new AccessibilityBus(folder / "bus");
            return bus->Address().empty() ? 0 : bus->Group();
        },
        [](pid_t) { return true; });
    ASSERT_GT(group, 0) << "the bus did not start";
    const bool gone = WaitFor(
        [&] {
            while (::waitpid(-group, nullptr, WNOHANG) > 0) {
            }
            return ::kill(-group, 0) != 0 && errno == ESRCH;
        },
        kWithin);
    EXPECT_TRUE(gone) << "the session bus outlived the test process that started it";
    if (!gone) {
        ::kill(-group, SIGKILL);
        while (::waitpid(-group, nullptr, 0) > 0) {
        }
    }
    fs::remove_all(folder);
}

}  // namespace
