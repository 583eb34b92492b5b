#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>

// Runs fn in a thread of its own and returns its result. A call still running after nSeconds
// (an open or a read blocked on a FIFO, say) cannot be stopped: the test program then says so
// on standard error and ends with a failure, instead of hanging the test run.
template <class Fn>
auto ReturnsInTime(Fn fn, int nSeconds = 30) -> decltype(fn())
{
    auto future = std::async(std::launch::async, std::move(fn));
    if (future.wait_for(std::chrono::seconds(nSeconds)) != std::future_status::ready) {
        std::fprintf(stderr, "A call did not return within %d seconds: it is blocked.\n", nSeconds);
        std::fflush(stderr);
        std::_Exit(1);
    }
    return future.get();
}
