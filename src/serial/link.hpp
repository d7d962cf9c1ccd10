// The operations of the serial link on its shared state: sending one command line, closing the connection
// and naming the connected port. Opening a port and starting its reader belong to connect; reading belongs
// to the reader task. Nothing here waits for the module.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/result.hpp"
#include "protocol/serial_error.hpp"
#include "serial/serial_state.hpp"

namespace relvo::serial {

// Writes the line's bytes unchanged, then CR, under the connection's writer lock, so lines of concurrent
// senders never mix and go out in the order in which their senders began to wait for the lock.
// not_connected when the slot is empty (nothing is written); write_failed on any I/O error, which leaves
// the link as it was.
boost::asio::awaitable<Result<void, protocol::SerialError>> send_line(std::shared_ptr<SerialState> state,
                                                                      std::string line);

// Empties the slot and signals the reader's stop, under the slot lock; does not wait for the reader or the
// port. not_connected when the slot is empty.
boost::asio::awaitable<Result<void, protocol::SerialError>> close_connection(std::shared_ptr<SerialState> state);

// The port of the open connection, or nothing.
boost::asio::awaitable<std::optional<std::string>> connected_port_name(std::shared_ptr<SerialState> state);

}  // namespace relvo::serial
