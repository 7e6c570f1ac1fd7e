// Runs the current test of this program again in a process of its own, for
// what happens only once in a process (the first stream it opens on a sound
// server, say), when an earlier test of the process has done it already.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>

extern char** environ;

// Runs the current test again in a process of its own (this program with this
// process's environment, told the test by its filter), in which no other test
// ran before; returns "" when it passed there, else what that process printed
// (each line indented, so that no one reading this program's output takes it
// for this program's own).
inline std::string RunAloneInAProcessOfItsOwn() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::string("no pipe: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    std::string program = "/proc/self/exe";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) output.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    }
    ::close(out[0]);
    if (spawned != 0) return "the process could not be started: " + std::string(std::strerror(spawned));
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    output += "(the process ended with status " + std::to_string(status) + ")";
    std::string indented;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) indented += "    | " + line + "\n";
    return indented;
}
