// The dispatcher's arms of the module link: the serial commands and the module commands. Each reads its
// page keys and shared states from the invocation and turns the body's outcome into an Answer.
#pragma once

#include "app/command_arms.hpp"

namespace relvo::app::arms {

Answer list_ports(const shell::Invocation& invocation);

boost::asio::awaitable<Answer> connect(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> disconnect(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> connected_port(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> ping(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> query(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> read_inputs(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> read_outputs(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> write_name(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> write_watchdog(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> write_channels(const shell::Invocation& invocation);

}  // namespace relvo::app::arms
