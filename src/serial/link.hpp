// The operations of the serial link on its shared state: sending one command line, closing the connection,
// ending its sends, waiting for the connections still ending and naming the connected port. Opening a port
// and starting its reader belong to connect; reading belongs to the reader task. Nothing here waits for the
// module.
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
// not_connected when the slot is empty, or when the link ends before the line is written (nothing more of
// it goes out); write_failed on any other I/O error, which leaves the link as it was.
boost::asio::awaitable<Result<void, protocol::SerialError>> send_line(std::shared_ptr<SerialState> state,
                                                                      std::string line);

// A share of the connection in the slot, for a command whose lines must all go to one link; not_connected
// when the slot is empty. Takes the slot lock only for the look-up.
boost::asio::awaitable<Result<std::shared_ptr<Connection>, protocol::SerialError>> take_connection(
    std::shared_ptr<SerialState> state);

// send_line on the given connection, whatever the slot holds now: not_connected once that connection has
// ended, also when another link has been opened since.
boost::asio::awaitable<Result<void, protocol::SerialError>> send_line_on(std::shared_ptr<Connection> connection,
                                                                         std::string line);

// Empties the slot, ends every send on the connection and signals the reader's stop, under the slot lock;
// does not wait for the reader or the port. The connection counts as ending until its reader has ended.
// not_connected when the slot is empty.
boost::asio::awaitable<Result<void, protocol::SerialError>> close_connection(std::shared_ptr<SerialState> state);

// Takes the slot lock at a moment when no connection is ending: every reader of a connection taken out of the
// slot has closed its port and reported its end. Waits for each such reader with the lock released, since the
// reader needs the lock to end.
boost::asio::awaitable<runtime::AsyncMutex::Guard> async_lock_slot_once_ended(std::shared_ptr<SerialState> state);

// Waits until no connection is ending (as above), so the ports that the link had open are closed.
boost::asio::awaitable<void> async_wait_until_links_ended(std::shared_ptr<SerialState> state);

// Ends every send on the connection: from now on none writes, the write under way is cancelled with what
// the terminal still holds of it, the write half closes, and each waiting send answers not_connected.
// Returns once the write half is closed. close_connection does the same without waiting.
boost::asio::awaitable<void> async_end_writes(std::shared_ptr<Connection> connection);

// The port of the open connection, or nothing.
boost::asio::awaitable<std::optional<std::string>> connected_port_name(std::shared_ptr<SerialState> state);

}  // namespace relvo::serial
