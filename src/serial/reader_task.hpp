// The reader task of one open port: reads up to 256 bytes at a time, cuts the bytes into lines at CR
// (LF is dropped, every other byte is one Latin-1 character), emits "serial://line" and the line's module
// event, and ends on a stop signal, a read error or the end of the stream. When it ends it ends every send
// on the port and closes it, then, under the slot lock, takes its own connection out of the slot (or out of
// the connections still ending), emits "serial://disconnected" and marks the connection ended. It never
// writes to the port.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "serial/port_stream.hpp"
#include "serial/serial_state.hpp"
#include "shell/app_handle.hpp"

namespace relvo::serial {

// Runs until it ends; must run on connection->stop.strand().
boost::asio::awaitable<void> serial_reader_task(std::shared_ptr<shell::AppHandle> app, std::string port,
                                                ReadHalf read_half, std::shared_ptr<Connection> connection,
                                                std::shared_ptr<SerialState> state);

// Starts serial_reader_task as a detached task on the connection's reader strand. Nobody waits for it.
void start_reader_task(std::shared_ptr<shell::AppHandle> app, std::string port, ReadHalf read_half,
                       std::shared_ptr<Connection> connection, std::shared_ptr<SerialState> state);

}  // namespace relvo::serial
