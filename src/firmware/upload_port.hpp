// The upload's own handle on the module's port: whole writes, and reads of exactly one byte bounded by a
// deadline. The port's stream must be bound to a strand, and every call must come from a task on that
// strand. Opens nothing: the port arrives open; it is closed by close() or at the latest when the handle goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "base/io_error.hpp"
#include "base/result.hpp"
#include "serial/port_stream.hpp"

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
    explicit UploadPort(serial::PortHalf port);
    UploadPort(const UploadPort&) = delete;
    UploadPort& operator=(const UploadPort&) = delete;

    // Writes every byte. A write that takes nothing fails with "write zero".
    boost::asio::awaitable<Result<void, IoError>> async_write_all(std::string_view bytes);

    // Reads exactly one byte unless the deadline passes first. A byte that arrives as the deadline passes
    // is kept; a byte that comes later stays in the port for the next read.
    boost::asio::awaitable<ByteRead> async_read_byte(std::chrono::steady_clock::time_point deadline);

    // Releases the port at once (exclusive mode cleared, descriptor closed), so another program or the
    // module link can open it again. Calls after close fail with "Bad file descriptor".
    void close();

private:
    std::optional<serial::PortHalf> port_;
};

}  // namespace relvo::firmware
