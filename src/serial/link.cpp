#include "serial/link.hpp"

#include <array>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "base/io_error.hpp"

namespace relvo::serial {

namespace asio = boost::asio;
using protocol::SerialError;

asio::awaitable<Result<void, SerialError>> send_line(std::shared_ptr<SerialState> state, std::string line) {
    std::shared_ptr<Connection> connection;
    {
        // The slot lock only long enough to take a share: no code holds it and a writer lock together.
        auto slot_guard = co_await state->slot_lock.async_lock();
        connection = state->slot;
    }
    if (!connection) {
        co_return err(SerialError{protocol::NotConnected{}});
    }
    auto writer_guard = co_await connection->writer.async_lock();
    // The line and its CR in one gathered write: on the wire the same as two writes, and an error part-way
    // ends the send with the rest unsent. A completed write has handed every byte to the terminal driver,
    // which sends them on; there is no buffer of ours left to flush.
    static constexpr char carriage_return = '\r';
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(line), asio::buffer(&carriage_return, 1)};
    const std::size_t total = line.size() + 1;
    auto [error, written] = co_await asio::async_write(connection->write_half(writer_guard).stream(), buffers,
                                                       asio::as_tuple(asio::use_awaitable));
    if (error) {
        co_return err(SerialError{protocol::WriteFailed{IoError::from_error_code(error)}});
    }
    if (written < total) {
        co_return err(SerialError{protocol::WriteFailed{IoError::of_kind(io_kind::write_zero)}});
    }
    co_return Result<void, SerialError>{};
}

asio::awaitable<Result<void, SerialError>> close_connection(std::shared_ptr<SerialState> state) {
    auto slot_guard = co_await state->slot_lock.async_lock();
    std::shared_ptr<Connection> connection = std::move(state->slot);
    state->slot.reset();
    if (!connection) {
        co_return err(SerialError{protocol::NotConnected{}});
    }
    // Kept as a permit if the reader is busy: it ends at its next wait.
    connection->stop.notify();
    connection.reset();
    co_return Result<void, SerialError>{};
}

asio::awaitable<std::optional<std::string>> connected_port_name(std::shared_ptr<SerialState> state) {
    auto slot_guard = co_await state->slot_lock.async_lock();
    if (!state->slot) {
        co_return std::nullopt;
    }
    co_return state->slot->port;
}

}  // namespace relvo::serial
