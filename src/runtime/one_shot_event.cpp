#include "runtime/one_shot_event.hpp"

#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace relvo::runtime {

namespace asio = boost::asio;

void OneShotEvent::set() {
    std::vector<Waiter> waiting;
    {
        const std::lock_guard lock(mutex_);
        if (set_) {
            return;
        }
        set_ = true;
        waiting.swap(waiters_);
    }
    // Posted, not run here: each waiter resumes on its own executor, never inside the caller.
    for (auto& waiter : waiting) {
        asio::post(waiter.executor, std::move(waiter.handler));
    }
}

bool OneShotEvent::is_set() const {
    const std::lock_guard lock(mutex_);
    return set_;
}

asio::awaitable<void> OneShotEvent::async_wait() {
    if (is_set()) {
        co_return;
    }
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        [this](auto handler) {
            asio::any_io_executor executor = asio::get_associated_executor(handler);
            enqueue(Waiter{std::move(executor), std::move(handler)});
        },
        asio::use_awaitable);
}

std::size_t OneShotEvent::waiting_count() const {
    const std::lock_guard lock(mutex_);
    return waiters_.size();
}

void OneShotEvent::enqueue(Waiter waiter) {
    std::unique_lock lock(mutex_);
    if (!set_) {
        waiters_.push_back(std::move(waiter));
        return;
    }
    // Set between the test in async_wait and here: resume through the executor, so the waiting coroutine is
    // never resumed inside its own initiation.
    lock.unlock();
    asio::post(waiter.executor, std::move(waiter.handler));
}

}  // namespace relvo::runtime
