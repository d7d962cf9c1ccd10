// A test bench for the serial link: a recording app with its runtime, an empty SerialState and one simulated
// module, plus a helper that runs a coroutine on the runtime and waits for its result. Header-only; users
// link relvo_serial and relvo_commands themselves.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "serial/link.hpp"
#include "serial/serial_state.hpp"
#include "support/recording_app.hpp"
#include "support/sim_module.hpp"

namespace relvo::test_support {

// Runs the task on the app's runtime and waits for it (a test thread may block; the runtime's may not).
template <class T>
T run_on(RecordingApp& app, boost::asio::awaitable<T> task) {
    auto future = boost::asio::co_spawn(app.runtime().executor(), std::move(task), boost::asio::use_future);
    return future.get();
}

// JSON text of a plain string payload, e.g. "\"ABC\"" for ABC (ASCII only).
inline std::string json_text(const std::string& ascii) { return "\"" + ascii + "\""; }

struct LinkFixture {
    RecordingApp app;
    std::shared_ptr<serial::SerialState> state = std::make_shared<serial::SerialState>();
    SimModule sim;

    template <class T>
    T run(boost::asio::awaitable<T> task) {
        return run_on(app, std::move(task));
    }

    std::optional<std::string> connected_port() { return run(serial::connected_port_name(state)); }

    // Closes a link left open and lets its reader end before the runtime goes.
    ~LinkFixture() {
        if (run(serial::close_connection(state))) {
            app.wait_for_event("serial://disconnected", std::chrono::seconds(2));
        }
    }
};

}  // namespace relvo::test_support
