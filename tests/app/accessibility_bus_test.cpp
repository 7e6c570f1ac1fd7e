// The private session bus of the accessibility tests ends with the test's
// process however that ends: a test killed at its time limit leaves no bus
// (and so no accessibility bus or registry, which end with it) running on the
// machine. And the buses, however they end, leave no socket behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/accessibility_bus.h"

using namespace accessibility_clients;

namespace {

// Kills every process of the group outright and waits for them.
void KillGroup(pid_t group) {
    ::kill(-group, SIGKILL);
    while (::waitpid(-group, nullptr, 0) > 0) {
    }
}

TEST(AccessibilityBusTest, TheBusEndsWithTheTestProcessKilled) {
    const fs::path folder = fs::temp_directory_path() / RunName("bus");
    fs::remove_all(folder);
    const pid_t group = FromAKilledTest(
        [&] {
            // Never ended: the stand-in is killed with it still running.
            const auto* bus = new AccessibilityBus(folder / "bus");
            return bus->Address().empty() ? 0 : bus->Group();
        });
    ASSERT_GT(group, 0) << "the bus did not start";
    const bool gone = WaitFor([&] { return GroupGone(group); }, kWithin);
    EXPECT_TRUE(gone) << "the session bus outlived the test process that started it";
    if (!gone) KillGroup(group);
    // Left by the killed test as a killed test leaves it, for the test
    // command's end check to name.
    fs::remove_all(AccessibilityBus::RuntimeFolder(group));
    fs::remove_all(folder);
}

// The sockets a bus's printed address names ("unix:path=…"; several
// addresses are split by ';').
std::vector<fs::path> FilesNamedBy(const std::string& address) {
    const std::string key = "path=";
    std::vector<fs::path> files;
    for (size_t at = address.find(key); at != std::string::npos; at = address.find(key, at + 1)) {
        const size_t from = at + key.size(), end = address.find_first_of(",;", from);
        files.emplace_back(address.substr(from, end == std::string::npos ? end : end - from));
    }
    return files;
}

// Ended as the test ends it, or killed outright (the test killed with its
// whole process group, say), the session bus and the accessibility bus leave
// no socket and no folder on the machine, also where the test's folder is
// named after a test as long as the longest program test's name.
TEST(AccessibilityBusTest, TheBusesLeaveNoFileBehindHoweverTheyEnd) {
    const fs::path folder = fs::temp_directory_path() / (RunName("bus") + "-" +
                                                         std::string(100, 'x'));
    // Kept off the display: the launcher publishes the accessibility bus's
    // address on the display's root window, and a killed one leaves it there
    // for the tests after this one.
    ScopedEnvironment env;
    env.Clear("DISPLAY");
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the buses killed outright" : "the buses ended by the test");
        fs::remove_all(folder);
        std::string address, accessibility;
        pid_t group = -1;
        {
            AccessibilityBus bus(folder / "bus");
            address = bus.Address();
            group = bus.Group();
            ASSERT_FALSE(address.empty()) << "the bus did not start";
            // Started as the toolkit's bridge starts it, by asking for it.
            accessibility = Shell("DBUS_SESSION_BUS_ADDRESS='" + address + "' " + kPython +
                                  " -c \"from gi.repository import Gio; "
                                  "print(Gio.bus_get_sync(Gio.BusType.SESSION).call_sync('org.a11y.Bus', "
                                  "'/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None, None, 0, -1, "
                                  "None).unpack()[0])\" 2>&1");
            EXPECT_EQ(accessibility.rfind("unix:", 0), 0u) << "the accessibility bus did not start: " << accessibility;
            if (killed) KillGroup(group);
        }
        fs::remove_all(folder);
        const std::vector<fs::path> named = FilesNamedBy(address + ";" + accessibility);
        for (const fs::path& file : named) EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << "a bus left " << file;
        const fs::path runtime = AccessibilityBus::RuntimeFolder(group);
        EXPECT_FALSE(fs::exists(runtime)) << "the buses left their runtime folder " << runtime;
        // Kept from the next test that would have used the place.
        for (const fs::path& file : named) fs::remove(file);
        fs::remove_all(runtime);
    }
}

}  // namespace
