// The commands of the serial link: list the ports, connect, disconnect, name the connected port. Bodies
// only; the dispatcher reads their arguments and writes their answers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/result.hpp"
#include "protocol/serial_error.hpp"
#include "serial/extra_ports.hpp"
#include "serial/port_info.hpp"
#include "serial/serial_state.hpp"
#include "shell/app_handle.hpp"

namespace relvo::commands {

// The system's ports (then the extra ports, if any) as PortInfo, unknown kinds left out. Blocks while
// the system's list is read. list_ports_failed when the system's list cannot be read.
Result<std::vector<serial::PortInfo>, protocol::SerialError> list_ports(const serial::ExtraPorts* extra_ports);

// The mapping part of list_ports, for a system list already read.
Result<std::vector<serial::PortInfo>, protocol::SerialError> port_infos_from(
    Result<std::vector<serial::SystemPort>, std::string> system_ports, const serial::ExtraPorts* extra_ports);

// Opens the port under the slot lock, stores the connection, starts its reader task and sends "Q". A
// connection that was closed but whose reader still ends is waited for first.
// already_connected (naming the open port), could_not_open; after the port is open, a failed "Q" gives
// write_failed (or not_connected) and leaves the link open.
boost::asio::awaitable<Result<void, protocol::SerialError>> connect(std::shared_ptr<shell::AppHandle> app,
                                                                    std::shared_ptr<serial::SerialState> state,
                                                                    std::string port);

// Closes the link at once; "serial://disconnected" follows from the reader task. not_connected.
boost::asio::awaitable<Result<void, protocol::SerialError>> disconnect(std::shared_ptr<serial::SerialState> state);

// The open port's name, or nothing. Never fails.
boost::asio::awaitable<std::optional<std::string>> connected_port(std::shared_ptr<serial::SerialState> state);

}  // namespace relvo::commands
