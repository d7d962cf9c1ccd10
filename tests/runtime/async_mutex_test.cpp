/*
 * Tests AsyncMutex with coroutines on a Runtime. The tests check that waiters are served in
 * arrival order, that a release hands the lock straight to the first waiter, that exclusion holds
 * under contention even when a holder moves to another worker, and that a moved guard releases
 * only once. Tasks are spawned detached, so each test learns of completion through promises and
 * polls waiting_count or try_lock with wait_until.
 */
#include "runtime/async_mutex.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "support/wait_until.hpp"

namespace asio = boost::asio;
using relvo::runtime::AsyncMutex;
using relvo::runtime::Runtime;
using namespace std::chrono_literals;
using relvo::test_support::wait_until;

// How long a wait for the other tasks may take.
constexpr auto PATIENCE = 2s;

TEST(AsyncMutex, WaitersAreServedInArrivalOrder) {
    Runtime runtime(4);
    AsyncMutex mutex;
    // Taking the lock first makes every spawned task queue instead of acquiring it.
    auto holder = mutex.try_lock();
    ASSERT_TRUE(holder.has_value());

    constexpr int WAITER_COUNT = 20;
    std::mutex order_mutex;
    std::vector<int> grants;
    std::promise<void> all_done;
    // The counter is atomic because tasks finish on whichever worker runs them; the last one
    // fulfils the promise.
    std::atomic<int> finished{0};
    for (int i = 0; i < WAITER_COUNT; ++i) {
        asio::co_spawn(
            runtime.executor(),
            [&, i]() -> asio::awaitable<void> {
                // The guard would release at scope exit, but release below unlocks it explicitly
                // before the completion bookkeeping.
                auto guard = co_await mutex.async_lock();
                {
                    const std::lock_guard lock(order_mutex);
                    grants.push_back(i);
                }
                // Hold the lock across a suspension so a late arrival would have a chance to barge in.
                co_await relvo::runtime::sleep_for(100us);
                // Releasing before counting lets the next waiter run while this task is still
                // reporting.
                guard.release();
                if (++finished == WAITER_COUNT) {
                    all_done.set_value();
                }
            },
            asio::detached);
        // Arrival order is made certain by waiting until each task is queued before starting the next.
        ASSERT_TRUE(wait_until([&] { return mutex.waiting_count() == static_cast<std::size_t>(i + 1); }, PATIENCE));
    }
    // Dropping the first guard starts the chain, since each release passes the lock to the next
    // queued task.
    holder.reset();
    ASSERT_EQ(all_done.get_future().wait_for(5s), std::future_status::ready);
    std::vector<int> expected;
    for (int i = 0; i < WAITER_COUNT; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(grants, expected);
    // After all twenty releases nobody holds the lock.
    EXPECT_TRUE(mutex.try_lock().has_value());
}

// With a direct handover, the lock never looks free between the release and the waiter resuming.
TEST(AsyncMutex, UnlockHandsTheLockToTheFirstWaiterWithoutAGap) {
    Runtime runtime(2);
    AsyncMutex mutex;
    auto holder = mutex.try_lock();
    ASSERT_TRUE(holder.has_value());
    std::promise<void> got_it;
    std::promise<void> may_release;
    asio::co_spawn(
        runtime.executor(),
        [&]() -> asio::awaitable<void> {
            auto guard = co_await mutex.async_lock();
            got_it.set_value();
            // Blocks the waiter's thread while its guard is alive, so the lock stays owned until
            // the test allows release.
            may_release.get_future().wait();
        },
        asio::detached);
    ASSERT_TRUE(wait_until([&] { return mutex.waiting_count() == 1; }, PATIENCE));

    holder.reset();
    // The lock now belongs to the waiter even before it has resumed: nobody else can take it.
    EXPECT_FALSE(mutex.try_lock().has_value());
    ASSERT_EQ(got_it.get_future().wait_for(2s), std::future_status::ready);
    // The lock is still taken after the waiter runs, because its guard lives until the coroutine
    // ends.
    EXPECT_FALSE(mutex.try_lock().has_value());
    may_release.set_value();
    // A successful try_lock leaves its guard in a temporary that releases again at once, so later
    // polls are unaffected.
    EXPECT_TRUE(wait_until([&] { return mutex.try_lock().has_value(); }, PATIENCE));
}

// 16 tasks of 200 rounds must raise the counter to exactly 3200, and no round may see another
// holder inside.
TEST(AsyncMutex, ExcludesUnderContentionOfManyThreads) {
    Runtime runtime(8);
    AsyncMutex mutex;
    constexpr int TASK_COUNT = 16;
    constexpr int ROUNDS = 200;
    long counter = 0;  // plain on purpose: only the mutex protects it
    int inside = 0;
    std::atomic<int> overlaps{0};
    std::atomic<int> finished{0};
    std::promise<void> done;
    for (int t = 0; t < TASK_COUNT; ++t) {
        asio::co_spawn(
            runtime.executor(),
            [&]() -> asio::awaitable<void> {
                for (int r = 0; r < ROUNDS; ++r) {
                    auto guard = co_await mutex.async_lock();
                    if (++inside != 1) {
                        ++overlaps;
                    }
                    // Reading, possibly suspending and then writing back turns any overlap of two
                    // holders into a lost update and a short count.
                    const long seen = counter;
                    if (r % 8 == 0) {
                        // Every eighth round suspends while holding the lock.
                        co_await asio::post(asio::use_awaitable);  // move to another worker while holding it
                    }
                    counter = seen + 1;
                    --inside;
                }
                if (++finished == TASK_COUNT) {
                    done.set_value();
                }
            },
            asio::detached);
    }
    ASSERT_EQ(done.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, long{TASK_COUNT} * ROUNDS);
}

// A moved-from guard reports no ownership, and destroying it leaves the lock held by the new
// guard.
TEST(AsyncMutex, MovedGuardReleasesOnce) {
    AsyncMutex mutex;
    auto first = mutex.try_lock();
    ASSERT_TRUE(first.has_value());
    AsyncMutex::Guard moved = std::move(*first);
    EXPECT_FALSE(first->owns_lock());
    first.reset();  // releasing the moved-from guard must not unlock
    EXPECT_FALSE(mutex.try_lock().has_value());
    moved.release();
    EXPECT_TRUE(mutex.try_lock().has_value());
}
