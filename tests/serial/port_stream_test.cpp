#include "serial/port_stream.hpp"

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "support/sim_module.hpp"

namespace asio = boost::asio;
using relvo::serial::open_module_port;
using relvo::test_support::SimModule;

namespace {

auto open_port(asio::io_context& context, const std::string& path) {
    return open_module_port(path, context.get_executor(), context.get_executor());
}

// A second program that holds the port the way a serial terminal would: its own descriptor with the
// advisory lock and exclusive mode. Lives until release() or destruction.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& path) {
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and _exit.
            ::close(ready[0]);
            ::close(hold[1]);
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::ioctl(fd, TIOCEXCL) == 0) ? 'y' : 'n';
            [[maybe_unused]] auto written = ::write(ready[1], &ok, 1);
            char ignored;
            [[maybe_unused]] auto read_back = ::read(hold[0], &ignored, 1);  // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        char answer = 'n';
        held_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~OtherProgram() { release(); }
    bool holds_port() const { return held_; }
    void release() {
        if (hold_ >= 0) {
            ::close(hold_);
            hold_ = -1;
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    bool held_ = false;
};

// Whether the terminal is in exclusive mode, seen through a descriptor of our own.
std::optional<int> exclusive_mode(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    int exclusive = -1;
    const bool ok = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return ok ? std::optional<int>(exclusive) : std::nullopt;
}

}  // namespace

TEST(OpenModulePort, FailuresCarryTheNameAndTheSystemText) {
    SimModule sim;  // a port that opens, for a name that only begins with it
    asio::io_context context;
    struct Case {
        std::string path;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {"/dev/relvo-no-such-port", "No such file or directory (os error 2)"},
        {"/dev/null", "Inappropriate ioctl for device (os error 25)"},
        {"", "No such file or directory (os error 2)"},
        {sim.port_path() + std::string("\0tail", 5), "port name contains a NUL byte"},
    };
    for (const auto& c : cases) {
        // The module link's opening and the firmware upload's give the same answer.
        auto opened = open_port(context, c.path);
        ASSERT_FALSE(opened.ok()) << c.path;
        EXPECT_EQ(opened.error().port, c.path);
        EXPECT_EQ(opened.error().detail, c.detail) << c.path;
        auto opened_whole =
            relvo::serial::open_port_stream(c.path, relvo::serial::FlowControl::None, context.get_executor());
        ASSERT_FALSE(opened_whole.ok()) << c.path;
        EXPECT_EQ(opened_whole.error().port, c.path);
        EXPECT_EQ(opened_whole.error().detail, c.detail) << c.path;
    }
}

TEST(OpenModulePort, APortHeldByAnotherProgramIsBusy) {
    SimModule sim;
    asio::io_context context;
    OtherProgram other(sim.port_path());
    ASSERT_TRUE(other.holds_port());
    auto opened = open_port(context, sim.port_path());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().detail, "Device or resource busy (os error 16)");

    other.release();
    EXPECT_TRUE(open_port(context, sim.port_path()).ok());
}

TEST(OpenModulePort, SetsTheModuleLineSettings) {
    SimModule sim;
    asio::io_context context;
    auto opened = open_port(context, sim.port_path());
    ASSERT_TRUE(opened.ok()) << opened.error().detail;
    termios settings{};
    ASSERT_EQ(::tcgetattr(opened.value().read.stream().native_handle(), &settings), 0);
    EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B9600));
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(settings.c_iflag & IXANY, 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
}

TEST(OpenModulePort, ThePortStaysTakenUntilBothHalvesAreGone) {
    SimModule sim;
    asio::io_context context;
    auto opened = open_port(context, sim.port_path());
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(exclusive_mode(sim.port_path()), 1);
    auto stream = std::move(opened).value();
    {
        auto write_half = std::move(stream.write);  // the write half goes first ...
    }
    EXPECT_FALSE(open_port(context, sim.port_path()).ok());  // ... the read half still holds the port
    { auto read_half = std::move(stream.read); }
    // Exclusive mode is cleared before the close: it would otherwise outlive us on the terminal.
    EXPECT_EQ(exclusive_mode(sim.port_path()), 0);
    EXPECT_TRUE(open_port(context, sim.port_path()).ok());
}
