#include "serial/link.hpp"

#include <array>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "base/io_error.hpp"

namespace relvo::serial {

namespace asio = boost::asio;
using protocol::SerialError;
using runtime::AsyncMutex;

namespace {

// The writing part of a send, on the connection's write strand, where the link's end closes the write half.
asio::awaitable<Result<void, SerialError>> async_write_line(std::shared_ptr<Connection> connection, std::string line) {
    auto writer_guard = co_await connection->writer.async_lock();
    // A send that took its share just before the link ended, or waited behind a stalled one, writes nothing.
    if (connection->writes_ended()) {
        co_return err(SerialError{protocol::NotConnected{}});
    }
    // The line and its CR in one gathered write: on the wire the same as two writes, and an error part-way
    // ends the send with the rest unsent. A completed write has handed every byte to the terminal driver,
    // which sends them on; there is no buffer of ours left to flush.
    static constexpr char CARRIAGE_RETURN = '\r';
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(line), asio::buffer(&CARRIAGE_RETURN, 1)};
    const std::size_t total = line.size() + 1;
    auto [error, written] = co_await asio::async_write(connection->write_half(writer_guard).stream(), buffers,
                                                       asio::as_tuple(asio::use_awaitable));
    if ((error || written < total) && connection->writes_ended()) {
        // The link ended while the write waited (for an XOFF, say): it was cancelled and its output dropped.
        co_return err(SerialError{protocol::NotConnected{}});
    }
    if (error) {
        co_return err(SerialError{protocol::WriteFailed{IoError::from_error_code(error)}});
    }
    if (written < total) {
        co_return err(SerialError{protocol::WriteFailed{IoError::of_kind(io_kind::WRITE_ZERO)}});
    }
    co_return Result<void, SerialError>{};
}

asio::awaitable<void> async_close_write_half(std::shared_ptr<Connection> connection) {
    connection->close_write_half();
    co_return;
}

// async_end_writes without waiting, from any thread.
void end_writes(std::shared_ptr<Connection> connection) {
    // Marked at once, so no send starts writing from now on; the write under way ends on the write strand.
    connection->mark_writes_ended();
    const auto strand = connection->write_strand();
    asio::post(strand, [connection = std::move(connection)] { connection->close_write_half(); });
}

}  // namespace

asio::awaitable<Result<std::shared_ptr<Connection>, SerialError>> take_connection(std::shared_ptr<SerialState> state) {
    std::shared_ptr<Connection> connection;
    {
        // The slot lock only long enough to take a share: no code holds it and a writer lock together.
        auto slot_guard = co_await state->slot_lock.async_lock();
        connection = state->slot;
    }
    if (!connection) {
        co_return err(SerialError{protocol::NotConnected{}});
    }
    co_return connection;
}

asio::awaitable<Result<void, SerialError>> send_line_on(std::shared_ptr<Connection> connection, std::string line) {
    const auto strand = connection->write_strand();
    // Named before the co_await: g++ 12 mishandles temporaries inside a co_await expression.
    auto writing = async_write_line(std::move(connection), std::move(line));
    auto result = co_await asio::co_spawn(strand, std::move(writing), asio::use_awaitable);
    co_return result;
}

asio::awaitable<Result<void, SerialError>> send_line(std::shared_ptr<SerialState> state, std::string line) {
    auto connection = co_await take_connection(std::move(state));
    if (!connection) {
        co_return err(std::move(connection).error());
    }
    co_return co_await send_line_on(std::move(connection).value(), std::move(line));
}

asio::awaitable<void> async_end_writes(std::shared_ptr<Connection> connection) {
    const auto strand = connection->write_strand();
    auto closing = async_close_write_half(std::move(connection));
    co_await asio::co_spawn(strand, std::move(closing), asio::use_awaitable);
}

asio::awaitable<Result<void, SerialError>> close_connection(std::shared_ptr<SerialState> state) {
    auto slot_guard = co_await state->slot_lock.async_lock();
    std::shared_ptr<Connection> connection = std::move(state->slot);
    state->slot.reset();
    if (!connection) {
        co_return err(SerialError{protocol::NotConnected{}});
    }
    // Sends end now, not when the reader gets round to its stop: a write stalled by the module's XOFF
    // would otherwise hold the port.
    end_writes(connection);
    // Kept as a permit if the reader is busy: it ends at its next wait.
    connection->stop.notify();
    // Until its reader has ended it may still hold the port, and its end is not reported yet: a connect waits.
    state->ending.push_back(std::move(connection));
    co_return Result<void, SerialError>{};
}

asio::awaitable<AsyncMutex::Guard> async_lock_slot_once_ended(std::shared_ptr<SerialState> state) {
    for (;;) {
        auto slot_guard = co_await state->slot_lock.async_lock();
        if (state->ending.empty()) {
            co_return slot_guard;
        }
        const std::shared_ptr<Connection> ending = state->ending.front();
        slot_guard.release();
        co_await ending->ended.async_wait();
    }
}

asio::awaitable<void> async_wait_until_links_ended(std::shared_ptr<SerialState> state) {
    auto slot_guard = co_await async_lock_slot_once_ended(std::move(state));
    slot_guard.release();  // only the moment counts
}

asio::awaitable<std::optional<std::string>> connected_port_name(std::shared_ptr<SerialState> state) {
    auto slot_guard = co_await state->slot_lock.async_lock();
    if (!state->slot) {
        co_return std::nullopt;
    }
    co_return state->slot->port;
}

}  // namespace relvo::serial
