// Opening a module port: the device is opened exclusively (another program holding it, even one running as
// root, makes the open fail), set to the module's line settings (9600 baud, 8 data bits, no parity, 1 stop
// bit, XON/XOFF) and split into a read half and a write half over the same terminal. No reading policy,
// no line handling: that is the reader task's and send_line's business.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "base/result.hpp"

namespace relvo::serial {

// The exclusively locked descriptor of one open port, shared by both halves. When the last half lets go it
// clears the terminal's exclusive mode (which would otherwise outlive us while another descriptor is open)
// and closes the descriptor, which releases the lock.
class PortLock;

// Each half is its own descriptor of the same open terminal, so reading and writing never share an I/O object.
class PortHalf {
public:
    PortHalf(std::shared_ptr<PortLock> lock, boost::asio::posix::stream_descriptor stream);
    PortHalf(PortHalf&&) noexcept = default;
    PortHalf& operator=(PortHalf&&) noexcept = default;
    boost::asio::posix::stream_descriptor& stream() noexcept { return stream_; }

    // Ends this half at once: cancels its operations, discards the output that the terminal still holds to
    // send (a port stopped by XOFF would otherwise keep it, and its close could wait for it), closes its
    // descriptor and lets go of its share of the port. The object stays, so an operation still on its way
    // to the stream fails ("Bad file descriptor") instead of touching a destroyed one. Not thread-safe:
    // call where the stream's operations run. A second call does nothing.
    void close_discarding_output() noexcept;

private:
    std::shared_ptr<PortLock> lock_;                // declared first: outlives the stream
    boost::asio::posix::stream_descriptor stream_;  // a duplicate descriptor, closed with this half
};

struct ReadHalf : PortHalf {
    using PortHalf::PortHalf;
};
struct WriteHalf : PortHalf {
    using PortHalf::PortHalf;
};

struct ModulePortStream {
    ReadHalf read;
    WriteHalf write;
};

struct PortOpenError {
    std::string port;    // the name as it was asked for
    std::string detail;  // the system's text, e.g. "Device or resource busy (os error 16)"
};

// Flow control of an opened port: the module link uses XON/XOFF; the firmware upload uses none, because
// its records may hold any byte.
enum class FlowControl { Software, None };

// Opens the device path given by name (unchanged); a name with a NUL inside is refused before anything is
// opened. The read half's I/O completes on read_executor, the write half's on write_executor.
Result<ModulePortStream, PortOpenError> open_module_port(std::string_view name,
                                                         const boost::asio::any_io_executor& read_executor,
                                                         const boost::asio::any_io_executor& write_executor);

// Opens the port exactly like open_module_port (exclusive, 9600 baud, 8N1) with the given flow control, as
// one stream that is not split; its I/O completes on executor.
Result<PortHalf, PortOpenError> open_port_stream(std::string_view name, FlowControl flow_control,
                                                 const boost::asio::any_io_executor& executor);

}  // namespace relvo::serial
