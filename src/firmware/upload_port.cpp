/*
 * Wraps an optional PortHalf: writes are whole writes, and each read of one byte races a
 * steady_timer inside a parallel group. Asio error codes become IoErrors through io_error_from.
 * Once close() has emptied the optional, every call answers EBADF without touching the stream.
 */
#include "firmware/upload_port.hpp"

#include <cerrno>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace relvo::firmware {

namespace asio = boost::asio;

// asio's eof lives in its own error category rather than the system one, so it is tested first;
// otherwise it would fall through to the message-text case.
IoError io_error_from(const boost::system::error_code& code) {
    if (code == asio::error::eof) {
        return IoError::of_kind(io_kind::UNEXPECTED_EOF);
    }
    // Codes in the system and generic categories carry errno values, so from_errno keeps the
    // operating system's code.
    if (code.category() == boost::system::system_category() || code.category() == boost::system::generic_category()) {
        return IoError::from_errno(code.value());
    }
    return IoError::of_kind(code.message());
}

UploadPort::UploadPort(serial::PortHalf port) : port_(std::move(port)) {}

void UploadPort::close() {
    // Destroying the PortHalf releases the port, and the empty optional makes the later guards
    // fail.
    port_.reset();
}

asio::awaitable<Result<void, IoError>> UploadPort::async_write_all(std::string_view bytes) {
    if (!port_) {
        co_return err(IoError::from_errno(EBADF));
    }
    const auto [code, written] = co_await asio::async_write(port_->stream(), asio::buffer(bytes.data(), bytes.size()),
                                                            asio::as_tuple(asio::use_awaitable));
    if (code) {
        co_return err(io_error_from(code));
    }
    // A completion without an error but with fewer bytes written is still reported as a failure,
    // as WRITE_ZERO.
    if (written < bytes.size()) {
        co_return err(IoError::of_kind(io_kind::WRITE_ZERO));
    }
    co_return Result<void, IoError>{};
}

asio::awaitable<ByteRead> UploadPort::async_read_byte(std::chrono::steady_clock::time_point deadline) {
    if (!port_) {
        co_return ByteRead{ByteRead::Outcome::Failed, 0, IoError::from_errno(EBADF)};
    }
    auto& stream = port_->stream();
    asio::steady_timer timer(stream.get_executor(), deadline);
    std::uint8_t byte = 0;
    // Whichever ends first cancels the other; both have ended when the group completes, so the byte
    // counts whenever it was read, even if the timer won the race.
    auto read = asio::async_read(stream, asio::buffer(&byte, 1), asio::deferred);
    // Both operations are deferred, so neither starts until the group starts them together.
    auto deadline_passed = timer.async_wait(asio::deferred);
    const auto [order, read_code, read_count, timer_code] =
        co_await asio::experimental::make_parallel_group(std::move(read), std::move(deadline_passed))
            .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    (void)timer_code;
    // The count is checked before the order, so a byte that was read still counts even when the
    // timer finished first.
    if (read_count == 1) {
        co_return ByteRead{ByteRead::Outcome::Byte, byte, {}};
    }
    // If the read finished first (order[0] == 0) with no byte, or ended with any error other than
    // a cancellation, it is a failure; without an error code it is treated as eof.
    if (order[0] == 0 || (read_code && read_code != asio::error::operation_aborted)) {
        // The read ended on its own without a byte: an error or the end of the stream.
        co_return ByteRead{ByteRead::Outcome::Failed, 0,
                           io_error_from(read_code ? read_code : asio::error::make_error_code(asio::error::eof))};
    }
    // The only case left is that the timer won and the read was cancelled without a byte.
    co_return ByteRead{ByteRead::Outcome::DeadlinePassed, 0, {}};
}

}  // namespace relvo::firmware
