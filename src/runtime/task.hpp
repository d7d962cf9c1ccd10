// Small helpers for coroutine tasks on the runtime: an awaitable pause, and spawning a detached task whose
// escaped exception is always handed to a handler (never dropped silently). No scheduling of their own.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>

namespace relvo::runtime {

// Suspends the calling task for at least the duration; the thread is free meanwhile.
boost::asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration);

using ExceptionHandler = std::function<void(std::exception_ptr)>;

// Starts the task detached on the executor. If an exception escapes it, on_exception receives it (on the
// task's executor). An exception thrown by on_exception itself ends the process: that is a bug.
template <class Executor, class T>
void spawn(Executor executor, boost::asio::awaitable<T> task, ExceptionHandler on_exception) {
    boost::asio::co_spawn(std::move(executor), std::move(task),
                          [handler = std::move(on_exception)](std::exception_ptr escaped, auto&&...) noexcept {
                              if (escaped && handler) {
                                  handler(escaped);
                              }
                          });
}

template <class Executor>
void spawn(Executor executor, boost::asio::awaitable<void> task, ExceptionHandler on_exception) {
    boost::asio::co_spawn(std::move(executor), std::move(task),
                          [handler = std::move(on_exception)](std::exception_ptr escaped) noexcept {
                              if (escaped && handler) {
                                  handler(escaped);
                              }
                          });
}

}  // namespace relvo::runtime
