#pragma once

// A watchdog for tests of readers that must not hang on hostile files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace persistencetest
{
// A read of these files takes milliseconds; the watchdog only tells a reader that stopped making
// progress from a slow machine.
inline constexpr auto hangDeadline = std::chrono::seconds (10);

// Runs `load` and returns its result; when it has not returned by the deadline the reader is stuck
// for good (a thread cannot be taken out of it), so the watchdog fails the test program there.
template <typename Load>
auto withWatchdog (const std::string& what, Load load)
{
    std::promise<void> finished;
    std::thread watchdog (
        [done = finished.get_future(), what]
        {
            if (done.wait_for (hangDeadline) == std::future_status::timeout)
            {
                ADD_FAILURE() << what << " still reading after " << hangDeadline.count() << " s";
                std::fprintf (stderr, "%s hangs\n", what.c_str());
                std::_Exit (1);
            }
        });
    auto result = load();
    finished.set_value();
    watchdog.join();
    return result;
}

} // namespace persistencetest
