// A first-come, first-served asynchronous mutex: a task that waits for it gives up its thread instead of
// blocking it, waiters get the lock in the order in which they began to wait, and unlocking hands the lock
// straight to the first waiter (nobody can slip in between). Not recursive; waits cannot be cancelled.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

namespace relvo::runtime {

class AsyncMutex {
public:
    // Holds the lock until destroyed (or moved from). Releasing is safe from any thread.
    class [[nodiscard]] Guard {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex* owner) noexcept : owner_(owner) {}
        Guard(Guard&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { release(); }

        bool owns_lock() const noexcept { return owner_ != nullptr; }
        void release() noexcept;

    private:
        AsyncMutex* owner_ = nullptr;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    // Waits for the lock. The waiting task resumes on its own executor.
    boost::asio::awaitable<Guard> async_lock();

    // Takes the lock only if it is free and nobody is queued for it.
    std::optional<Guard> try_lock();

    // How many tasks wait for the lock right now, and whether somebody holds it (for tests and diagnostics).
    std::size_t waiting_count() const;
    bool is_locked() const;

private:
    // A queued task: its completion and the executor on which it resumes.
    struct Waiter {
        boost::asio::any_io_executor executor;
        boost::asio::any_completion_handler<void()> handler;
    };

    void enqueue(Waiter waiter);
    void unlock() noexcept;

    mutable std::mutex mutex_;
    bool locked_ = false;
    std::deque<Waiter> waiters_;
};

}  // namespace relvo::runtime
