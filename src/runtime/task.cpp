/*
 * Implements sleep_for with a timer local to the call, running on the calling task's executor.
 */
#include "runtime/task.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace relvo::runtime {

namespace asio = boost::asio;

asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration) {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    // as_tuple stops a timer error such as a cancel from throwing, so the pause just ends.
    co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
}

}  // namespace relvo::runtime
