/*
 * Adapts the serial and module commands to the dispatcher's Answer. Each arm reads its page
 * arguments first and then the SerialState from the invocation's registry, so a bad argument is
 * rejected before a missing state; either failure rejects with a text. The body's Result then
 * becomes null on success or a rejection carrying its error through null_or_error. list_ports and
 * connected_port instead build JSON. The four argument-free requests share simple_request through
 * a function pointer.
 */
#include "app/module_link_arms.hpp"

#include <memory>

#include "commands/module_commands.hpp"
#include "commands/serial_commands.hpp"
#include "protocol/arguments.hpp"
#include "protocol/command_error.hpp"
#include "protocol/serial_error.hpp"
#include "serial/extra_ports.hpp"
#include "serial/port_info.hpp"
#include "serial/serial_state.hpp"

namespace relvo::app::arms {

namespace asio = boost::asio;
using protocol::error_to_json_value;

namespace {

// Null when there is no registry or it holds no SerialState; every caller rejects on null before
// calling a body.
std::shared_ptr<serial::SerialState> serial_state(const shell::Invocation& invocation) {
    return invocation.states ? invocation.states->get<serial::SerialState>() : nullptr;
}

// Generic over the error type, so one helper serves every body whose outcome is a Result<void, E>;
// a void success resolves to JSON null.
template <class Error>
Answer null_or_error(Result<void, Error> outcome) {
    if (!outcome) {
        return reject_error(std::move(outcome).error());
    }
    return resolve_null();
}

// The four one-letter requests differ only in their body.
using SimpleRequest = asio::awaitable<Result<void, protocol::SerialError>> (*)(std::shared_ptr<serial::SerialState>);

// The body runs only after the state is found, and the state's shared ownership moves into it.
asio::awaitable<Answer> simple_request(const shell::Invocation& invocation, SimpleRequest body) {
    auto state = serial_state(invocation);
    if (!state) {
        co_return reject_text(state_not_registered_text("SerialState", invocation.command));
    }
    co_return null_or_error(co_await body(std::move(state)));
}

}  // namespace

// Answer: [{"name":…,"description":… or null}, …]
Answer list_ports(const shell::Invocation& invocation) {
    // ExtraPorts is optional: when it is not registered, extra.get() passes null to the body.
    const auto extra = invocation.states ? invocation.states->get<serial::ExtraPorts>() : nullptr;
    auto ports = commands::list_ports(extra.get());
    if (!ports) {
        return reject_error(std::move(ports).error());
    }
    // Commas go only between entries. Two ports give "[" + first + "," + second + "]", and no
    // ports give "[]".
    std::string json = "[";
    for (std::size_t i = 0; i < ports->size(); ++i) {
        if (i != 0) {
            json += ',';
        }
        serial::port_info_to_json(json, (*ports)[i]);
    }
    json += ']';
    return resolve_json(std::move(json));
}

asio::awaitable<Answer> connect(const shell::Invocation& invocation) {
    // The argument is read before the state, so a missing "port" is reported even when SerialState
    // is also absent.
    auto port = protocol::read_string_argument(invocation.args, invocation.command, "port");
    if (!port) {
        co_return reject_text(port.error());
    }
    auto state = serial_state(invocation);
    if (!state) {
        co_return reject_text(state_not_registered_text("SerialState", invocation.command));
    }
    co_return null_or_error(co_await commands::connect(invocation.app, std::move(state), std::move(port).value()));
}

asio::awaitable<Answer> disconnect(const shell::Invocation& invocation) {
    co_return co_await simple_request(invocation, &commands::disconnect);
}

// Answer: the port name as a JSON string, or null.
asio::awaitable<Answer> connected_port(const shell::Invocation& invocation) {
    auto state = serial_state(invocation);
    if (!state) {
        co_return reject_text(state_not_registered_text("SerialState", invocation.command));
    }
    const auto port = co_await commands::connected_port(std::move(state));
    // An empty result answers JSON null, not a rejection.
    if (!port) {
        co_return resolve_null();
    }
    std::string json;
    // The name is written as a JSON string value, matching the answer's form above.
    json::write_string(json, *port);
    co_return resolve_json(std::move(json));
}

asio::awaitable<Answer> ping(const shell::Invocation& invocation) {
    co_return co_await simple_request(invocation, &commands::ping);
}

asio::awaitable<Answer> query(const shell::Invocation& invocation) {
    co_return co_await simple_request(invocation, &commands::query);
}

asio::awaitable<Answer> read_inputs(const shell::Invocation& invocation) {
    co_return co_await simple_request(invocation, &commands::read_inputs);
}

asio::awaitable<Answer> read_outputs(const shell::Invocation& invocation) {
    co_return co_await simple_request(invocation, &commands::read_outputs);
}

asio::awaitable<Answer> write_name(const shell::Invocation& invocation) {
    auto name = protocol::read_string_argument(invocation.args, invocation.command, "name");
    if (!name) {
        co_return reject_text(name.error());
    }
    auto state = serial_state(invocation);
    if (!state) {
        co_return reject_text(state_not_registered_text("SerialState", invocation.command));
    }
    co_return null_or_error(co_await commands::write_name(std::move(state), std::move(name).value()));
}

asio::awaitable<Answer> write_watchdog(const shell::Invocation& invocation) {
    auto watchdog = protocol::read_watchdog_argument(invocation.args, invocation.command);
    if (!watchdog) {
        co_return reject_text(watchdog.error());
    }
    auto state = serial_state(invocation);
    if (!state) {
        co_return reject_text(state_not_registered_text("SerialState", invocation.command));
    }
    co_return null_or_error(co_await commands::write_watchdog(std::move(state), watchdog.value()));
}

asio::awaitable<Answer> write_channels(const shell::Invocation& invocation) {
    // Channels are read before dirty, so when both are bad, only the channels error is reported.
    auto channels = protocol::read_channels_argument(invocation.args, invocation.command);
    if (!channels) {
        co_return reject_text(channels.error());
    }
    auto dirty = protocol::read_dirty_argument(invocation.args, invocation.command);
    if (!dirty) {
        co_return reject_text(dirty.error());
    }
    auto state = serial_state(invocation);
    if (!state) {
        co_return reject_text(state_not_registered_text("SerialState", invocation.command));
    }
    // This body also receives the app handle, as connect does.
    co_return null_or_error(
        co_await commands::write_channels(invocation.app, std::move(state), channels.value(), dirty.value()));
}

}  // namespace relvo::app::arms
