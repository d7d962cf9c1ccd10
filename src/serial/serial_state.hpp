// The shared state of the serial link: the slot that holds the one open Connection (or nothing) and the
// connections still ending, behind an asynchronous lock, and the Connection itself. Plain data with its locks;
// the operations on it live in link.hpp and reader_task.hpp.
//
// How the link works. The slot lock guards the slot and the list of ending connections; it is held only for
// short steps, the longest being connect's check, opening of the port and store. An open port is split into
// two halves, each with a strand of its own: the reader task owns the read half and runs on the reader strand
// with its stop notification; the write half lives inside the Connection behind its writer lock, and every
// write, and the closing of the write half, runs on the write strand. A send takes the slot lock only long
// enough to take its share of the Connection, then waits for the writer lock (first come, first served) and
// writes its line and CR under it; no code holds the slot lock and a writer lock at once. The link ends by
// close_connection (disconnect, or an upload taking the port), which moves the Connection from the slot to the
// ending list, ends its writes and signals the reader's stop, or by the reader itself on a read error or the
// end of the stream. Either way the reader, once its loop is over, ends the writes, drops its read half (the
// port closes), and then under the slot lock takes its own Connection (by identity, never by port name) out of
// the slot or the ending list, emits "serial://disconnected" and marks the Connection ended. A connect waits,
// with the slot lock released, until no connection is ending: so it always finds the port closed by us and the
// old link's end already reported, and no connection ever runs outside the slot.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "runtime/async_mutex.hpp"
#include "runtime/one_shot_event.hpp"
#include "runtime/stop_notification.hpp"
#include "serial/port_stream.hpp"

namespace relvo::serial {

// One open module port. Shared by the slot, the port's reader task and every line send in progress. The link
// ends its writes when it ends (a disconnect, the reader's end, an upload taking the port): the write under
// way is cancelled, what the terminal still holds to send is discarded, the write half's descriptor closes
// and every later send writes nothing. So the port closes as soon as the reader has let go of its read half,
// whoever still holds the Connection.
class Connection {
public:
    using Strand = runtime::StopNotification::Strand;

    // reader_strand: the strand on which the port's reader task runs (its stop is signalled through it).
    // write_strand: the strand that the write half's I/O is bound to; every use of the write half runs on it.
    Connection(std::string port_name, WriteHalf write_half, Strand reader_strand, Strand write_strand)
        : port(std::move(port_name)),
          stop(std::move(reader_strand)),
          write_strand_(std::move(write_strand)),
          write_half_(std::move(write_half)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string port;      // exactly as given to connect; never changes
    runtime::AsyncMutex writer;  // only its holder writes to the port
    runtime::StopNotification stop;
    // Set by the reader when it has ended: the port is closed and "serial://disconnected" has been emitted.
    runtime::OneShotEvent ended;

    const Strand& write_strand() const noexcept { return write_strand_; }

    // The write half, reachable only by the holder of the writer lock, on the write strand.
    WriteHalf& write_half(const runtime::AsyncMutex::Guard& writer_guard) noexcept {
        (void)writer_guard;
        return write_half_;
    }

    // Once set, a send writes nothing more. Thread-safe.
    bool writes_ended() const noexcept { return writes_ended_.load(std::memory_order_acquire); }
    void mark_writes_ended() noexcept { writes_ended_.store(true, std::memory_order_release); }

    // Marks the writes ended, then closes the write half and discards its output (close_discarding_output).
    // Takes no writer lock, since the write it ends is that lock's holder; on the write strand only. Later
    // calls do nothing.
    void close_write_half() noexcept {
        mark_writes_ended();
        write_half_.close_discarding_output();
    }

private:
    const Strand write_strand_;
    std::atomic<bool> writes_ended_{false};
    WriteHalf write_half_;
};

// Registered once at start-up with an empty slot; lives as long as the process (and every reader task holds
// a share). No code holds the slot lock and a connection's writer lock at the same time.
struct SerialState {
    runtime::AsyncMutex slot_lock;
    std::shared_ptr<Connection> slot;  // guarded by slot_lock
    // Taken out of the slot by close_connection, their reader not yet ended; guarded by slot_lock.
    std::vector<std::shared_ptr<Connection>> ending;
};

}  // namespace relvo::serial
