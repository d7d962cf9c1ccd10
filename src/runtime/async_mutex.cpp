#include "runtime/async_mutex.hpp"

#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace relvo::runtime {

namespace asio = boost::asio;

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
    }
    return *this;
}

void AsyncMutex::Guard::release() noexcept {
    if (owner_ != nullptr) {
        std::exchange(owner_, nullptr)->unlock();
    }
}

asio::awaitable<AsyncMutex::Guard> AsyncMutex::async_lock() {
    {
        // Fast path: a free lock with nobody queued is taken without suspending.
        const std::lock_guard lock(mutex_);
        if (!locked_) {
            locked_ = true;
            co_return Guard(this);
        }
    }
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        [this](auto handler) {
            asio::any_io_executor executor = asio::get_associated_executor(handler);
            enqueue(Waiter{std::move(executor), std::move(handler)});
        },
        asio::use_awaitable);
    // Resumed by unlock(): the lock was handed over to us and is already marked as held.
    co_return Guard(this);
}

std::optional<AsyncMutex::Guard> AsyncMutex::try_lock() {
    const std::lock_guard lock(mutex_);
    if (locked_) {
        return std::nullopt;
    }
    locked_ = true;
    return Guard(this);
}

std::size_t AsyncMutex::waiting_count() const {
    const std::lock_guard lock(mutex_);
    return waiters_.size();
}

bool AsyncMutex::is_locked() const {
    const std::lock_guard lock(mutex_);
    return locked_;
}

void AsyncMutex::enqueue(Waiter waiter) {
    std::unique_lock lock(mutex_);
    if (locked_) {
        waiters_.push_back(std::move(waiter));
        return;
    }
    // Released between the fast path and here: take it now, but resume through the executor
    // so the waiting coroutine is never resumed inside its own initiation.
    locked_ = true;
    lock.unlock();
    asio::post(waiter.executor, std::move(waiter.handler));
}

void AsyncMutex::unlock() noexcept {
    std::unique_lock lock(mutex_);
    if (waiters_.empty()) {
        locked_ = false;
        return;
    }
    // Direct hand-off: the lock stays marked as held and belongs to the first waiter from now on.
    auto next = std::move(waiters_.front());
    waiters_.pop_front();
    lock.unlock();
    // Posted, not run here: the releasing task may be inside a destructor, and the waiter must resume on
    // its own executor.
    asio::post(next.executor, std::move(next.handler));
}

}  // namespace relvo::runtime
