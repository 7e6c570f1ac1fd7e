// Jobs a windowed test program does in place of its tests, each as the second
// process of one of its own tests: the test runs the program again with the
// job's environment variable set, and the program's main, once the toolkit is
// up, does the job and exits with its result (0: done; what went wrong is
// said on the error output, which the two processes share). No test of its
// own stands for the second process, to be reported as skipped in every
// other run.
#pragma once

#include <vector>

struct ProgramJob {
    const char* variable;             // the environment variable that asks for it
    int (*run)(const char* value);    // given the variable's value
};

inline std::vector<ProgramJob>& ProgramJobs() {
    static std::vector<ProgramJob> jobs;
    return jobs;
}

// Registered by a test's file as the program starts; always true.
inline bool AddProgramJob(const char* variable, int (*run)(const char* value)) {
    ProgramJobs().push_back({variable, run});
    return true;
}
