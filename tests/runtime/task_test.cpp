#include "runtime/task.hpp"

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "runtime/runtime.hpp"

namespace asio = boost::asio;
using relvo::runtime::Runtime;
using namespace std::chrono_literals;

TEST(Spawn, EscapedExceptionReachesTheHandler) {
    Runtime runtime(2);
    std::promise<std::string> caught;
    relvo::runtime::spawn(runtime.executor(), []() -> asio::awaitable<int> {
        co_await relvo::runtime::sleep_for(1ms);
        throw std::runtime_error("escaped");
    }(), [&](std::exception_ptr escaped) {
        try {
            std::rethrow_exception(escaped);
        } catch (const std::exception& e) {
            caught.set_value(e.what());
        }
    });
    auto future = caught.get_future();
    ASSERT_EQ(future.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(future.get(), "escaped");
}

TEST(Spawn, HandlerIsNotCalledWhenTheTaskEndsNormally) {
    Runtime runtime(2);
    std::promise<void> finished;
    std::atomic<bool> handler_called{false};
    relvo::runtime::spawn(runtime.executor(), [&]() -> asio::awaitable<void> {
        finished.set_value();
        co_return;
    }(), [&](std::exception_ptr) { handler_called = true; });
    ASSERT_EQ(finished.get_future().wait_for(2s), std::future_status::ready);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(handler_called.load());
}

TEST(SleepFor, PausesAtLeastTheDurationWithoutBlockingOtherTasks) {
    Runtime runtime(1);  // one worker: a blocking sleep would hold up the second task
    std::promise<std::chrono::steady_clock::duration> slept;
    std::promise<std::chrono::steady_clock::time_point> other_ran;
    const auto start = std::chrono::steady_clock::now();
    relvo::runtime::spawn(runtime.executor(), [&]() -> asio::awaitable<void> {
        co_await relvo::runtime::sleep_for(50ms);
        slept.set_value(std::chrono::steady_clock::now() - start);
    }(), nullptr);
    relvo::runtime::spawn(runtime.executor(), [&]() -> asio::awaitable<void> {
        other_ran.set_value(std::chrono::steady_clock::now());
        co_return;
    }(), nullptr);
    auto slept_future = slept.get_future();
    ASSERT_EQ(slept_future.wait_for(2s), std::future_status::ready);
    EXPECT_GE(slept_future.get(), 50ms);
    EXPECT_LT(other_ran.get_future().get() - start, 40ms);
}
