// The commands that talk to the connected module: four one-letter requests and the three writers. Each
// forms its lines and sends them with send_line; none waits for an answer (answers arrive as events).
// write_channels also reports its progress as "module://write-progress" events.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/result.hpp"
#include "protocol/command_error.hpp"
#include "protocol/model.hpp"
#include "protocol/serial_error.hpp"
#include "serial/serial_state.hpp"
#include "shell/app_handle.hpp"

namespace relvo::commands {

using DirtyFlags = std::array<bool, protocol::CHANNEL_COUNT>;

// Fixed pauses of write_channels: the module needs time to store a channel, and to restart after "X".
inline constexpr std::chrono::milliseconds PAUSE_AFTER_CHANNEL_LINE{500};
inline constexpr std::chrono::milliseconds PAUSE_AFTER_REBOOT_LINE{2000};

boost::asio::awaitable<Result<void, protocol::SerialError>> ping(std::shared_ptr<serial::SerialState> state);
boost::asio::awaitable<Result<void, protocol::SerialError>> query(std::shared_ptr<serial::SerialState> state);
boost::asio::awaitable<Result<void, protocol::SerialError>> read_inputs(std::shared_ptr<serial::SerialState> state);
boost::asio::awaitable<Result<void, protocol::SerialError>> read_outputs(std::shared_ptr<serial::SerialState> state);

// A name with a CR fails with the protocol error and sends nothing.
boost::asio::awaitable<Result<void, protocol::CommandError>> write_name(std::shared_ptr<serial::SerialState> state,
                                                                        std::string name);

boost::asio::awaitable<Result<void, protocol::CommandError>> write_watchdog(std::shared_ptr<serial::SerialState> state,
                                                                            protocol::Watchdog watchdog);

// Each dirty channel's line in index order (writing event before it, 500 ms after it), then "rebooting",
// "X", 2 s, "done". Every line goes to the link of the first one: once that link has ended, the next send
// fails with not_connected, also when another link has been opened since. The first failed send ends the
// command at once.
boost::asio::awaitable<Result<void, protocol::CommandError>> write_channels(std::shared_ptr<shell::AppHandle> app,
                                                                            std::shared_ptr<serial::SerialState> state,
                                                                            protocol::ChannelList channels,
                                                                            DirtyFlags dirty);

}  // namespace relvo::commands
