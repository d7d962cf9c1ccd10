// The upload's own handle on the module's port: whole writes, and reads of exactly one byte bounded by a
// deadline. The port must be bound to a strand, and every call must come from a task on that strand.
// Opens nothing: the port arrives open; it is closed by close() or at the latest when the handle goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/serial_port.hpp>
#include <boost/system/error_code.hpp>

#include "base/io_error.hpp"
#include "base/result.hpp"

namespace relvo::firmware {

// The outcome of one bounded read: the byte, the deadline passed without one, or the read failed.
struct ByteRead {
    enum class Outcome { Byte, DeadlinePassed, Failed };
    Outcome outcome = Outcome::DeadlinePassed;
    std::uint8_t byte = 0;  // with Byte
    IoError error;          // with Failed; the end of the stream is "early eof"
};

// The I/O error of a failed port operation: the system's code where there is one, "early eof" for the end
// of the stream, else the library's own description.
IoError io_error_from(const boost::system::error_code& code);

class UploadPort {
public:
    // `close_port` closes the descriptor the way it was opened (it may undo exclusive access first).
    using Closer = std::function<void(boost::asio::serial_port&)>;

    UploadPort(boost::asio::serial_port port, Closer close_port);
    ~UploadPort();
    UploadPort(const UploadPort&) = delete;
    UploadPort& operator=(const UploadPort&) = delete;

    // Writes every byte. A write that takes nothing fails with "write zero".
    boost::asio::awaitable<Result<void, IoError>> async_write_all(std::string_view bytes);

    // Reads exactly one byte unless the deadline passes first. A byte that arrives as the deadline passes
    // is kept; a byte that comes later stays in the port for the next read.
    boost::asio::awaitable<ByteRead> async_read_byte(std::chrono::steady_clock::time_point deadline);

    void close();

private:
    boost::asio::serial_port port_;
    Closer close_port_;
};

}  // namespace relvo::firmware
