// The test run a test process belongs to, and the names it gives what it
// makes on the machine (folders and files in /tmp, JACK servers): each
// carries the run's id, so that the checks at the run's end name and free
// only what their own run made (scripts/tmp-leftovers.sh, end_jack in
// scripts/jack-dummy.sh), never what another run on the same machine made.
//
// The id is the test command's (MC_RUN_ID, scripts/test.sh) or, for a test
// run by hand without one, the test process's own, of the same form "rNtS":
// N the process id of the process that began the run, S the seconds since
// 1970 at its start (scripts/run-id.sh; tools/jack_registry.h reads it).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "tools/jack_registry.h"

inline const std::string& RunId() {
    static const std::string id = [] {
        const char* given = std::getenv("MC_RUN_ID");
        if (given != nullptr && jack_registry::IsRunId(given, std::strlen(given))) return std::string(given);
        return "r" + std::to_string(::getpid()) + "t" + std::to_string(std::time(nullptr));
    }();
    return id;
}

// Puts this process's run id into its environment, for the processes it
// starts (a death test's process, which names its folder as the test's own
// does). Called at the start of a test program's main, before it has threads.
inline void ShareRunId() { ::setenv("MC_RUN_ID", RunId().c_str(), 1); }

// "mc-WHAT-RUN-PID": the name of what a test process `pid` (this one when
// not given) makes, of kind `what` (lower-case letters and dashes).
inline std::string RunName(const std::string& what, pid_t pid = ::getpid()) {
    return "mc-" + what + "-" + RunId() + "-" + std::to_string(pid);
}
