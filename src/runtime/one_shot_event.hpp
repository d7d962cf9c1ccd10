// An event that happens once. Any number of tasks may wait for it, from any thread; each resumes on its own
// executor once the event has happened, and a wait that begins afterwards completes at once. Setting it is
// thread-safe and never lost; setting it again does nothing. Waits cannot be cancelled.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

namespace relvo::runtime {

class OneShotEvent {
public:
    OneShotEvent() = default;
    OneShotEvent(const OneShotEvent&) = delete;
    OneShotEvent& operator=(const OneShotEvent&) = delete;

    // Lets every waiting task go on, and every later wait complete at once.
    void set();
    bool is_set() const;

    // Waits until the event has happened. The waiting task resumes on its own executor.
    boost::asio::awaitable<void> async_wait();

    // How many tasks wait for it right now (for tests and diagnostics).
    std::size_t waiting_count() const;

private:
    struct Waiter {
        boost::asio::any_io_executor executor;
        boost::asio::any_completion_handler<void()> handler;
    };

    void enqueue(Waiter waiter);

    mutable std::mutex mutex_;
    bool set_ = false;
    std::vector<Waiter> waiters_;
};

}  // namespace relvo::runtime
