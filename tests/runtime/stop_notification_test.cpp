/*
 * Tests StopNotification, a stop signal bound to a strand. notify() may come from any thread, and
 * a coroutine on the strand either waits for the signal with async_wait or takes it without
 * waiting through take_permit. Fixture supplies the runtime, the strand and the notification, and
 * start_wait turns a detached wait into a future. The tests check that a signal given before a
 * wait is kept and that repeated signals collapse into one permit. They also check that a signal
 * racing the start of a wait is never lost.
 */
#include "runtime/stop_notification.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.hpp"
#include "runtime/task.hpp"

namespace asio = boost::asio;
using relvo::runtime::Runtime;
using relvo::runtime::StopNotification;
using namespace std::chrono_literals;

namespace {

// Members initialise in declaration order, so the strand is built from an existing runtime and the
// notification from an existing strand; reordering them would use an uninitialised member.
struct Fixture {
    Runtime runtime{4};
    StopNotification::Strand strand{asio::make_strand(runtime.executor())};
    StopNotification stop{strand};

    // Starts a wait on the strand; the future is ready when the wait has returned.
    std::future<void> start_wait() {
        // The promise sits behind a shared_ptr captured by value; since the task is detached, this
        // future is the only sign that the wait returned.
        auto done = std::make_shared<std::promise<void>>();
        auto future = done->get_future();
        asio::co_spawn(
            strand,
            [this, done]() -> asio::awaitable<void> {
                co_await stop.async_wait();
                done->set_value();
            },
            asio::detached);
        return future;
    }
};

}  // namespace

TEST(StopNotification, SignalGivenBeforeTheWaitIsKept) {
    Fixture f;
    f.stop.notify();
    EXPECT_EQ(f.start_wait().wait_for(2s), std::future_status::ready);
}

TEST(StopNotification, SeveralSignalsMakeOnePermit) {
    Fixture f;
    f.stop.notify();
    f.stop.notify();
    f.stop.notify();
    ASSERT_EQ(f.start_wait().wait_for(2s), std::future_status::ready);
    auto second = f.start_wait();
    // The leftover cancels of the extra signals must not end the second wait.
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
    f.stop.notify();
    EXPECT_EQ(second.wait_for(2s), std::future_status::ready);
}

TEST(StopNotification, SignalFromAnotherThreadWakesAWaitingTask) {
    Fixture f;
    auto waiting = f.start_wait();
    // The 50 ms timeout shows the wait does not finish without a signal before the other thread
    // notifies.
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    std::thread([&] { f.stop.notify(); }).join();
    EXPECT_EQ(waiting.wait_for(2s), std::future_status::ready);
}

TEST(StopNotification, NoSignalIsLostWhenItRacesTheStartOfTheWait) {
    // The fixed seed gives the same delays, 0 to 60 microseconds, on every run, so a failing round
    // number can be reproduced.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_us(0, 60);
    for (int round = 0; round < 300; ++round) {
        Fixture f;
        const auto delay = std::chrono::microseconds(delay_us(random));
        std::thread signaller([&] {
            // The short random sleep makes notify() fall sometimes before, sometimes during and
            // sometimes after the wait starts on the strand.
            std::this_thread::sleep_for(delay);
            f.stop.notify();
        });
        auto waiting = f.start_wait();
        const auto status = waiting.wait_for(2s);
        // Joined before the assertion, so the thread, which holds the fixture by reference, is
        // finished even if the ASSERT returns early.
        signaller.join();
        ASSERT_EQ(status, std::future_status::ready) << "round " << round;
    }
}

TEST(StopNotification, TakePermitConsumesTheSignal) {
    Fixture f;
    // false with nothing pending, true once after notify(), then false again because taking the
    // permit consumes it.
    EXPECT_FALSE(f.stop.take_permit());
    f.stop.notify();
    EXPECT_TRUE(f.stop.take_permit());
    EXPECT_FALSE(f.stop.take_permit());
}
