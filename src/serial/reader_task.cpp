#include "serial/reader_task.hpp"

#include <array>
#include <exception>
#include <optional>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "json/writer.hpp"
#include "runtime/task.hpp"
#include "serial/link.hpp"
#include "serial/module_events.hpp"
#include "text/quoted.hpp"

namespace relvo::serial {

namespace asio = boost::asio;

namespace {

constexpr std::size_t READ_BUFFER_SIZE = 256;

std::string json_string(std::string_view utf8) {
    std::string payload;
    json::write_string(payload, utf8);
    return payload;
}

// Takes the bytes of one read in order; a line may run across any number of reads.
void take_bytes(shell::AppHandle& app, std::string& line, const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const char byte = bytes[i];
        if (byte == '\n') {
            continue;
        }
        if (byte != '\r') {
            line += byte;  // 0x00 and the other control characters included
            continue;
        }
        if (line.empty()) {
            continue;
        }
        app.emit("serial://line", json_string(text::latin1_to_utf8(line)));
        handle_module_line(app, line);
        line.clear();
    }
}

}  // namespace

asio::awaitable<void> serial_reader_task(std::shared_ptr<shell::AppHandle> app, std::string port, ReadHalf read_half,
                                         std::shared_ptr<Connection> connection, std::shared_ptr<SerialState> state) {
    std::optional<ReadHalf> reader(std::move(read_half));
    std::array<char, READ_BUFFER_SIZE> buffer{};
    std::string line;
    for (;;) {
        // The stop is tested before each wait, so a pending stop wins over data waiting in the port.
        if (connection->stop.take_permit()) {
            break;
        }
        auto [order, wake_error, read_error, count] =
            co_await asio::experimental::make_parallel_group(
                connection->stop.async_wake(asio::deferred),
                reader->stream().async_read_some(asio::buffer(buffer), asio::deferred))
                .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
        (void)wake_error;
        // Bytes that a read has taken from the port are handled even when the stop woke us first.
        take_bytes(*app, line, buffer.data(), count);
        if (order[0] == 0) {
            continue;  // woken by a stop signal (or a stale one): test the permit again
        }
        if (read_error || count == 0) {
            break;  // read error or end of the stream; nothing is reported for it
        }
    }
    // The unfinished line is dropped without an event.
    line.clear();
    // Every send on the port ends (a stop has mostly done this already) and the write half closes; then the
    // read half goes, and with it the port, whoever still holds the connection. So the port is free before
    // the end is reported, and a connect after "serial://disconnected" finds it so.
    co_await async_end_writes(connection);
    reader.reset();

    auto slot_guard = co_await state->slot_lock.async_lock();
    // By identity, not by port name: the slot may hold a newer connection (of any port), which is not ours.
    if (state->slot == connection) {
        state->slot.reset();
    } else {
        std::erase(state->ending, connection);
    }
    // Under the slot lock and before the connection counts as ended, so it comes before any later connect
    // can store a new connection.
    app->emit("serial://disconnected", json_string(port));
    connection->ended.set();
    connection.reset();
    slot_guard.release();
    state.reset();
}

void start_reader_task(std::shared_ptr<shell::AppHandle> app, std::string port, ReadHalf read_half,
                       std::shared_ptr<Connection> connection, std::shared_ptr<SerialState> state) {
    auto strand = connection->stop.strand();
    runtime::spawn(strand,
                   serial_reader_task(std::move(app), std::move(port), std::move(read_half), std::move(connection),
                                      std::move(state)),
                   [](std::exception_ptr escaped) {
                       // The reader handles every I/O outcome as a value; an exception here is a bug.
                       std::rethrow_exception(escaped);
                   });
}

}  // namespace relvo::serial
