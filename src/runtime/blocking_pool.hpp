// Runs one piece of blocking work (a file read, a wait on the disk) on the runtime's pool for blocking
// work and resumes the awaiting coroutine on its own executor with the answer, so that no worker of the
// async runtime is held by a slow call. Owns no thread and queues nothing of its own; the pool is the
// Runtime's.
#pragma once

#include <exception>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/io_error.hpp"
#include "base/result.hpp"

namespace relvo::runtime {

// The kind of I/O error given when the blocking work itself could not be carried out.
inline constexpr std::string_view BACKGROUND_TASK_FAILED = "background task failed";

// Runs `work` (which returns a Result<…, IoError>) on the pool and resumes the caller on its own executor
// with the answer. If the work throws instead of answering, the caller gets the I/O error
// BACKGROUND_TASK_FAILED rather than an exception.
//
// Built on a plain completion handler rather than a spawned coroutine: a spawned task's value must be
// default-constructible, and g++ 12 mishandles coroutine lambdas that capture by move.
template <class Work>
boost::asio::awaitable<std::invoke_result_t<Work&>> async_on_blocking_pool(boost::asio::thread_pool& pool, Work work) {
    using Answer = std::invoke_result_t<Work&>;
    return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(Answer)>(
        [&pool](auto handler, Work pending_work) {
            auto caller = boost::asio::get_associated_executor(handler);
            auto work_guard = boost::asio::make_work_guard(caller);
            boost::asio::post(pool, [handler = std::move(handler), pending_work = std::move(pending_work),
                                     work_guard = std::move(work_guard)]() mutable {
                std::optional<Answer> answer;
                try {
                    answer.emplace(pending_work());
                } catch (const std::exception&) {
                    // The work's own failure stays here: the caller only learns that it failed.
                }
                if (!answer) {
                    answer.emplace(err(IoError::of_kind(BACKGROUND_TASK_FAILED)));
                }
                auto executor = work_guard.get_executor();
                boost::asio::post(executor, [handler = std::move(handler), answer = std::move(*answer)]() mutable {
                    std::move(handler)(std::move(answer));
                });
            });
        },
        boost::asio::use_awaitable, std::move(work));
}

}  // namespace relvo::runtime
