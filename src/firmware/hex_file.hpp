// Reads the chosen HEX file as UTF-8 text, on the runtime's pool for blocking work, so a slow disk never
// holds a worker of the async runtime. Reads the whole file at once; splits and checks nothing.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/io_error.hpp"
#include "base/result.hpp"

namespace relvo::firmware {

// The kind of I/O error given when the blocking work itself could not be carried out.
inline constexpr std::string_view BACKGROUND_TASK_FAILED = "background task failed";

// Blocking: the whole file, which must be valid UTF-8 ("stream did not contain valid UTF-8" otherwise).
Result<std::string, IoError> read_utf8_file(const std::string& path);

// Runs the blocking read on the pool and resumes the caller on its own executor.
boost::asio::awaitable<Result<std::string, IoError>> async_read_utf8_file(boost::asio::thread_pool& pool,
                                                                          std::string path);

// Runs `work` (which returns a Result<…, IoError>) on the pool. If the work throws instead of answering,
// the caller gets the I/O error BACKGROUND_TASK_FAILED rather than an exception.
template <class Work>
boost::asio::awaitable<std::invoke_result_t<Work&>> async_on_blocking_pool(boost::asio::thread_pool& pool,
                                                                          Work work) {
    using Answer = std::invoke_result_t<Work&>;
    // The answer travels as an optional because a spawned task's value must be default-constructible.
    std::optional<Answer> answer;
    try {
        answer = co_await boost::asio::co_spawn(
            pool.get_executor(),
            [work = std::move(work)]() mutable -> boost::asio::awaitable<std::optional<Answer>> {
                co_return std::optional<Answer>(work());
            },
            boost::asio::use_awaitable);
    } catch (const std::exception&) {
        // The work's own failure stays inside this helper: the caller only learns that it failed.
    }
    if (!answer) {
        co_return err(IoError::of_kind(BACKGROUND_TASK_FAILED));
    }
    co_return std::move(*answer);
}

}  // namespace relvo::firmware
