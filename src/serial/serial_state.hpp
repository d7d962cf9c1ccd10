// The shared state of the serial link: the slot that holds the one open Connection (or nothing) behind
// an asynchronous lock, and the Connection itself. Plain data with its locks; the operations on it live in
// link.hpp and reader_task.hpp.
#pragma once

#include <memory>
#include <string>

#include "runtime/async_mutex.hpp"
#include "runtime/stop_notification.hpp"
#include "serial/port_stream.hpp"

namespace relvo::serial {

// One open module port. Shared by the slot, the port's reader task and every line send in progress; the
// port closes when the reader has ended and the last holder lets go.
class Connection {
public:
    // reader_strand: the strand on which the port's reader task runs (its stop is signalled through it).
    Connection(std::string port_name, WriteHalf write_half, runtime::StopNotification::Strand reader_strand)
        : port(std::move(port_name)), stop(std::move(reader_strand)), write_half_(std::move(write_half)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string port;     // exactly as given to connect; never changes
    runtime::AsyncMutex writer;  // only its holder writes to the port
    runtime::StopNotification stop;

    // The write half, reachable only by the holder of the writer lock.
    WriteHalf& write_half(const runtime::AsyncMutex::Guard& writer_guard) noexcept {
        (void)writer_guard;
        return write_half_;
    }

private:
    WriteHalf write_half_;
};

// Registered once at start-up with an empty slot; lives as long as the process (and every reader task holds
// a share). No code holds the slot lock and a connection's writer lock at the same time.
struct SerialState {
    runtime::AsyncMutex slot_lock;
    std::shared_ptr<Connection> slot;  // guarded by slot_lock
};

}  // namespace relvo::serial
