#include "runtime/stop_notification.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace relvo::runtime {

namespace asio = boost::asio;

StopNotification::State::State(Strand s) : strand(std::move(s)), timer(strand) {
    timer.expires_at(asio::steady_timer::time_point::max());
}

StopNotification::StopNotification(Strand strand) : state_(std::make_shared<State>(std::move(strand))) {}

void StopNotification::notify() {
    state_->permit.store(true, std::memory_order_release);
    // The flag is set before the cancel is posted: a waiter that saw no permit has started its timer wait
    // by the time this cancel runs on the strand.
    asio::post(state_->strand, [state = state_] { state->timer.cancel(); });
}

bool StopNotification::take_permit() noexcept {
    return state_->permit.exchange(false, std::memory_order_acq_rel);
}

asio::awaitable<void> StopNotification::async_wait() {
    while (!take_permit()) {
        // Cancelled by notify(), or by a signal whose permit an earlier wait took: test again.
        co_await state_->timer.async_wait(asio::as_tuple(asio::use_awaitable));
    }
}

}  // namespace relvo::runtime
