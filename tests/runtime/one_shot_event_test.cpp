/*
 * Tests OneShotEvent on a four-thread Runtime, where coroutines suspend in async_wait until set()
 * is called. Once set, every suspended waiter resumes, waiting_count falls to zero and is_set
 * stays true. The first test counts resumed waiters and checks that a second set changes nothing.
 * The second races set() against waits that have just been spawned, over many rounds.
 */
#include "runtime/one_shot_event.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.hpp"
#include "support/wait_until.hpp"

namespace asio = boost::asio;
using relvo::runtime::OneShotEvent;
using relvo::runtime::Runtime;
using namespace std::chrono_literals;
using relvo::test_support::wait_until;

// How long a wait for the other tasks may take.
constexpr auto PATIENCE = 5s;

TEST(OneShotEvent, EveryWaiterGoesOnOnceItIsSetAndLaterWaitsCompleteAtOnce) {
    Runtime runtime(4);
    OneShotEvent event;
    constexpr int WAITER_COUNT = 8;
    std::atomic<int> resumed{0};
    for (int i = 0; i < WAITER_COUNT; ++i) {
        asio::co_spawn(
            runtime.executor(),
            [&]() -> asio::awaitable<void> {
                co_await event.async_wait();
                ++resumed;
            },
            asio::detached);
    }
    // Polling until all eight are registered makes set() come after every wait has suspended;
    // without it a waiter could take the already-set path, and the test would never wake queued
    // waiters.
    ASSERT_TRUE(wait_until([&] { return event.waiting_count() == WAITER_COUNT; }, PATIENCE));
    EXPECT_EQ(resumed.load(), 0);
    EXPECT_FALSE(event.is_set());

    event.set();
    event.set();  // nothing more happens
    ASSERT_TRUE(wait_until([&] { return resumed.load() == WAITER_COUNT; }, PATIENCE));
    EXPECT_EQ(event.waiting_count(), 0u);
    EXPECT_TRUE(event.is_set());
    // A wait begun after set() must finish with no further set; use_future turns the coroutine's
    // end into a future the test can time.
    auto later = asio::co_spawn(runtime.executor(), event.async_wait(), asio::use_future);
    EXPECT_EQ(later.wait_for(5s), std::future_status::ready);
}

// The set comes from another thread while the waits begin: no wait is left behind, in any round.
TEST(OneShotEvent, ASetRacingTheWaitsIsNeverLost) {
    Runtime runtime(4);
    constexpr int ROUNDS = 2000;
    constexpr int WAITER_COUNT = 4;
    for (int round = 0; round < ROUNDS; ++round) {
        // A fresh event each round, shared with each coroutine through its own captured
        // shared_ptr, so it stays alive as long as any waiter holds it.
        auto event = std::make_shared<OneShotEvent>();
        std::vector<std::future<void>> waits;
        for (int i = 0; i < WAITER_COUNT; ++i) {
            waits.push_back(asio::co_spawn(
                runtime.executor(), [event]() -> asio::awaitable<void> { co_await event->async_wait(); },
                asio::use_future));
        }
        // set() follows the spawns at once, so each wait may begin before or after it; either path
        // must end in a ready future.
        event->set();
        for (auto& wait : waits) {
            ASSERT_EQ(wait.wait_for(5s), std::future_status::ready) << "round " << round;
        }
    }
}
