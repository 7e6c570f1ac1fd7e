// Runs a call that must not wait for a sound server that has gone away, with a
// deadline. When it has not returned by then, it waits for ever: the test
// program says which call did not return, and ends there, failed (the call's
// thread cannot be got back, and a test that waited with it would never end).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

inline void MustReturnWithin(const std::string& what, std::chrono::seconds limit, const std::function<void()>& call) {
    std::promise<void> returned;
    std::future<void> done = returned.get_future();
    std::thread caller([&] {
        call();
        returned.set_value();
    });
    if (done.wait_for(limit) == std::future_status::timeout) {
        ADD_FAILURE() << what << " did not return within " << limit.count()
                      << " s: it waits for a server that has gone away. The test program ends here.";
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
    caller.join();
}
