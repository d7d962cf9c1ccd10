// Waits for a condition that another thread makes true, by asking it again and again (every 200 µs) until it
// holds or the time is up. For tests only: the code under test never polls. Header-only.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace relvo::test_support {

// true when the condition held within the time.
inline bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace relvo::test_support
