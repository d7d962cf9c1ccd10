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

std::string os_error_text(int code) { return io_error_text(IoError::from_errno(code)); }

namespace {

// The module's line settings on an open terminal.
bool apply_module_line_settings(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        return false;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    // Software flow control with the standard characters; any other byte must not restart our output.
    settings.c_iflag &= ~static_cast<tcflag_t>(IXANY);
    settings.c_iflag |= IXON | IXOFF;
    settings.c_cc[VSTART] = 0x11;
    settings.c_cc[VSTOP] = 0x13;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0) {
        return false;
    }
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

}  // namespace

Result<ModulePortStream, PortOpenError> open_module_port(std::string_view name,
                                                        const asio::any_io_executor& read_executor,
                                                        const asio::any_io_executor& write_executor) {
    const std::string path(name);
    auto failure = [&](int code) { return err(PortOpenError{path, os_error_text(code)}); };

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
    if (::ioctl(fd, TIOCEXCL) != 0 || !apply_module_line_settings(fd)) {
        return failure(errno);
    }
    // Each half gets its own duplicate descriptor; the original stays with the lock.
    auto make_half_stream = [&](asio::posix::stream_descriptor& stream) {
        const int duplicate = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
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
    };
    asio::posix::stream_descriptor read_stream(read_executor);
    asio::posix::stream_descriptor write_stream(write_executor);
    if (const int code = make_half_stream(read_stream); code != 0) {
        return failure(code);
    }
    if (const int code = make_half_stream(write_stream); code != 0) {
        return failure(code);
    }
    return ModulePortStream{ReadHalf(lock, std::move(read_stream)), WriteHalf(lock, std::move(write_stream))};
}

}  // namespace relvo::serial
