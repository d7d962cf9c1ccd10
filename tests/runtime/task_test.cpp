#include "runtime/task.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/runtime.hpp"

namespace asio = boost::asio;
using relvo::runtime::Runtime;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Coroutines take what they touch as parameters: a lambda's captures would not outlive the call.
asio::awaitable<int> throw_after_a_pause() {
    co_await relvo::runtime::sleep_for(1ms);
    throw std::runtime_error("escaped");
}

asio::awaitable<void> mark_finished(std::promise<void>* finished) {
    finished->set_value();
    co_return;
}

// Long beside the scheduling delays of a busy machine, so only a sleep that holds its thread lets another task
// of the same worker run after it.
constexpr auto TIMED_PAUSE = 500ms;

asio::awaitable<void> timed_sleep(Clock::time_point start, std::promise<Clock::duration>* slept) {
    co_await relvo::runtime::sleep_for(TIMED_PAUSE);
    slept->set_value(Clock::now() - start);
}

asio::awaitable<void> stamp(std::promise<Clock::time_point>* ran) {
    ran->set_value(Clock::now());
    co_return;
}

}  // namespace

TEST(Spawn, EscapedExceptionReachesTheHandler) {
    Runtime runtime(2);
    std::promise<std::string> caught;
    relvo::runtime::spawn(runtime.executor(), throw_after_a_pause(), [&](std::exception_ptr escaped) {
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
    relvo::runtime::spawn(runtime.executor(), mark_finished(&finished),
                          [&](std::exception_ptr) { handler_called = true; });
    ASSERT_EQ(finished.get_future().wait_for(2s), std::future_status::ready);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(handler_called.load());
}

TEST(SleepFor, PausesAtLeastTheDurationWithoutBlockingOtherTasks) {
    Runtime runtime(1);  // one worker: a blocking sleep would hold up the second task
    std::promise<Clock::duration> slept;
    std::promise<Clock::time_point> other_ran;
    const auto start = Clock::now();
    relvo::runtime::spawn(runtime.executor(), timed_sleep(start, &slept), nullptr);
    relvo::runtime::spawn(runtime.executor(), stamp(&other_ran), nullptr);
    auto slept_future = slept.get_future();
    ASSERT_EQ(slept_future.wait_for(5s), std::future_status::ready);
    const auto slept_for = slept_future.get();
    EXPECT_GE(slept_for, TIMED_PAUSE);
    // With one worker, a sleep that held the thread would let the other task run only after it.
    EXPECT_LT(other_ran.get_future().get(), start + slept_for);
}
