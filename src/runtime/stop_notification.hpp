// A one-permit stop signal for one task that runs on a strand. notify() may be called from any thread; a
// signal given while the task is not waiting is kept as one permit and taken by its next wait, so a stop is
// never lost; further signals before that add nothing. It does not stop anything by itself.
//
// Built from an atomic flag and a timer that never expires: notify() sets the flag, then cancels the timer
// through the strand. The waiting task tests the flag and starts its timer wait within one strand step, so
// the cancel always finds the wait it has to end.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

namespace relvo::runtime {

class StopNotification {
public:
    // A strand of the runtime's own executor (small enough to travel inside an any_io_executor without a
    // shared heap copy).
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    explicit StopNotification(Strand strand);
    StopNotification(const StopNotification&) = delete;
    StopNotification& operator=(const StopNotification&) = delete;

    // Gives the signal (keeps it as the one permit when nobody waits). Thread-safe.
    void notify();

    // Takes the permit if there is one. Call on the strand.
    bool take_permit() noexcept;

    // Starts a wait that completes when notify() is called (its error is then operation_aborted); it may also
    // complete for an earlier signal whose permit was already taken, so callers test take_permit() again.
    // Start it on the strand right after a take_permit() that gave false. Meant to be raced with a read.
    template <class CompletionToken>
    auto async_wake(CompletionToken&& token) {
        return state_->timer.async_wait(std::forward<CompletionToken>(token));
    }

    // Waits on the strand until a permit is available and takes it.
    boost::asio::awaitable<void> async_wait();

    const Strand& strand() const noexcept { return state_->strand; }

private:
    struct State {
        explicit State(Strand s);
        Strand strand;
        boost::asio::steady_timer timer;
        std::atomic<bool> permit{false};
    };
    // Shared with the posted cancel, which may run after this object is gone.
    std::shared_ptr<State> state_;
};

}  // namespace relvo::runtime
