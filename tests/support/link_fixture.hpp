// A test bench for the serial link: a recording app with its runtime, an empty SerialState and one simulated
// module, plus helpers that run a coroutine on the runtime (waiting for its result or not), wait for a
// condition, hold the link's output with XOFF, hold a reader task up inside one of its events and look at
// the port when the link reports its end.
// Header-only; users link relvo_serial and relvo_commands themselves.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "serial/link.hpp"
#include "serial/serial_state.hpp"
#include "support/recording_app.hpp"
#include "support/sim_module.hpp"
#include "support/wait_until.hpp"

namespace relvo::test_support {

// Runs the task on the app's runtime and waits for it (a test thread may block; the runtime's may not).
template <class T>
T run_on(RecordingApp& app, boost::asio::awaitable<T> task) {
    auto future = boost::asio::co_spawn(app.runtime().executor(), std::move(task), boost::asio::use_future);
    return future.get();
}

// Runs the probe inside the next "serial://disconnected" (the reader emits it under the slot lock, so the
// probe sees the port as a listener of the event would) and gives its result. Replaces the app's emit hook.
inline std::future<bool> probe_at_disconnect_event(RecordingApp& app, std::function<bool()> probe) {
    struct Shared {
        std::function<bool()> probe;
        std::promise<bool> result;
        std::atomic<bool> done{false};
    };
    auto shared = std::make_shared<Shared>();
    shared->probe = std::move(probe);
    auto result = shared->result.get_future();
    // The hook owns what it uses: it may still run after the test has removed it.
    app.set_emit_hook([shared](const RecordedEvent& event) {
        if (event.name == "serial://disconnected" && !shared->done.exchange(true)) {
            shared->result.set_value(shared->probe());
        }
    });
    return result;
}

// Holds the emitting task (a reader) up inside the first event with this name and payload, until released
// or destroyed. Replaces the app's emit hook.
class EmitHold {
public:
    EmitHold(RecordingApp& app, std::string name, std::string payload) : shared_(std::make_shared<Shared>()) {
        // The hook owns what it uses: it may still run after the test has removed it.
        app.set_emit_hook(
            [shared = shared_, name = std::move(name), payload = std::move(payload)](const RecordedEvent& event) {
                if (event.name == name && event.payload == payload && !shared->taken.exchange(true)) {
                    shared->held.set_value();
                    shared->released.wait();
                }
            });
    }
    EmitHold(const EmitHold&) = delete;
    EmitHold& operator=(const EmitHold&) = delete;
    ~EmitHold() { release(); }

    // True once the emitter is held.
    [[nodiscard]] bool held_within(std::chrono::milliseconds timeout) {
        return shared_->held_future.wait_for(timeout) == std::future_status::ready;
    }
    void release() {
        if (!released_) {
            released_ = true;
            shared_->release.set_value();
        }
    }

private:
    struct Shared {
        std::atomic<bool> taken{false};
        std::promise<void> held;
        std::future<void> held_future = held.get_future();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
    };
    std::shared_ptr<Shared> shared_;
    bool released_ = false;
};

// JSON text of a plain string payload, e.g. "\"ABC\"" for ABC (ASCII only).
inline std::string json_text(const std::string& ascii) {
    return "\"" + ascii + "\"";
}

struct LinkFixture {
    RecordingApp app;
    std::shared_ptr<serial::SerialState> state = std::make_shared<serial::SerialState>();
    SimModule sim;

    template <class T>
    T run(boost::asio::awaitable<T> task) {
        return run_on(app, std::move(task));
    }

    // Starts the task on the runtime; its result comes through the future.
    template <class T>
    std::future<T> start(boost::asio::awaitable<T> task) {
        return boost::asio::co_spawn(app.runtime().executor(), std::move(task), boost::asio::use_future);
    }

    std::optional<std::string> connected_port() { return run(serial::connected_port_name(state)); }

    // The module holds our output with XOFF (and never sends XON). The line after the XOFF shows that the
    // terminal has taken it: the peer's bytes are handled in order, so once the reader has the line, our
    // output is stopped. False when the line never came.
    [[nodiscard]] bool hold_output_with_xoff() {
        sim.send_raw(
            "\x13"
            "Vheld\r");
        return app.wait_for_event("serial://line", std::chrono::seconds(10), json_text("Vheld")).has_value();
    }

    // Closes a link left open and lets its reader end before the runtime goes.
    ~LinkFixture() {
        if (run(serial::close_connection(state))) {
            app.wait_for_event("serial://disconnected", std::chrono::seconds(2));
        }
    }
};

}  // namespace relvo::test_support
