#include "serial/port_stream.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "base/io_error.hpp"

namespace relvo::serial {

namespace asio = boost::asio;

class PortLock {
public:
    explicit PortLock(int fd) noexcept : fd_(fd) {}
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;
    ~PortLock() {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    int fd() const noexcept { return fd_; }

private:
    int fd_;
};

PortHalf::PortHalf(std::shared_ptr<PortLock> lock, asio::posix::stream_descriptor stream)
    : lock_(std::move(lock)), stream_(std::move(stream)) {}

void PortHalf::close_discarding_output() noexcept {
    if (stream_.is_open()) {
        boost::system::error_code ignored;
        // The cancel first: once it returns, the reactor hands no more of a pending write to the terminal,
        // so the flush that follows leaves nothing behind.
        stream_.cancel(ignored);
        ::tcflush(stream_.native_handle(), TCOFLUSH);
        stream_.close(ignored);
    }
    lock_.reset();
}

namespace {

// The module's line settings on an open terminal, with the chosen flow control.
bool apply_line_settings(int fd, FlowControl flow_control) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        return false;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXANY | IXON | IXOFF);
    if (flow_control == FlowControl::Software) {
        // Software flow control with the standard characters; any other byte must not restart our output.
        settings.c_iflag |= IXON | IXOFF;
        settings.c_cc[VSTART] = 0x11;
        settings.c_cc[VSTOP] = 0x13;
    }
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0) {
        return false;
    }
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Opens the terminal exclusively and sets its line settings; the lock owns the descriptor from then on.
Result<std::shared_ptr<PortLock>, PortOpenError> open_locked(const std::string& path, FlowControl flow_control) {
    auto failure = [&](int code) { return err(PortOpenError{path, os_error_text(code)}); };
    // The system would open the device named by the part before the NUL, under a name that is not ours.
    if (path.find('\0') != std::string::npos) {
        return err(PortOpenError{path, "port name contains a NUL byte"});
    }

    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return failure(errno);
    }
    // The advisory lock is what keeps out another program, also one running as root; exclusive mode alone
    // does not stop root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        return failure(code == EWOULDBLOCK ? EBUSY : code);
    }
    auto lock = std::make_shared<PortLock>(fd);  // from here on, every failure path clears exclusive mode
    if (::ioctl(fd, TIOCEXCL) != 0 || !apply_line_settings(fd, flow_control)) {
        return failure(errno);
    }
    return lock;
}

// Gives the stream its own duplicate of the lock's descriptor; 0 or the errno value.
int make_half_stream(const PortLock& lock, asio::posix::stream_descriptor& stream) {
    const int duplicate = ::fcntl(lock.fd(), F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        return errno;
    }
    boost::system::error_code assign_error;
    stream.assign(duplicate, assign_error);
    if (assign_error) {
        ::close(duplicate);
        return assign_error.value();
    }
    return 0;
}

}  // namespace

Result<ModulePortStream, PortOpenError> open_module_port(std::string_view name,
                                                         const asio::any_io_executor& read_executor,
                                                         const asio::any_io_executor& write_executor) {
    const std::string path(name);
    auto failure = [&](int code) { return err(PortOpenError{path, os_error_text(code)}); };
    auto opened = open_locked(path, FlowControl::Software);
    if (!opened) {
        return err(std::move(opened).error());
    }
    const std::shared_ptr<PortLock> lock = std::move(opened).value();
    // Each half gets its own duplicate descriptor; the original stays with the lock.
    asio::posix::stream_descriptor read_stream(read_executor);
    asio::posix::stream_descriptor write_stream(write_executor);
    if (const int code = make_half_stream(*lock, read_stream); code != 0) {
        return failure(code);
    }
    if (const int code = make_half_stream(*lock, write_stream); code != 0) {
        return failure(code);
    }
    return ModulePortStream{ReadHalf(lock, std::move(read_stream)), WriteHalf(lock, std::move(write_stream))};
}

Result<PortHalf, PortOpenError> open_port_stream(std::string_view name, FlowControl flow_control,
                                                 const asio::any_io_executor& executor) {
    const std::string path(name);
    auto opened = open_locked(path, flow_control);
    if (!opened) {
        return err(std::move(opened).error());
    }
    const std::shared_ptr<PortLock> lock = std::move(opened).value();
    asio::posix::stream_descriptor stream(executor);
    if (const int code = make_half_stream(*lock, stream); code != 0) {
        return err(PortOpenError{path, os_error_text(code)});
    }
    return PortHalf(lock, std::move(stream));
}

}  // namespace relvo::serial
