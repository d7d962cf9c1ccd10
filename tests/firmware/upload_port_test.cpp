#include "firmware/upload_port.hpp"

#include <chrono>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

namespace relvo::firmware {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pseudo-terminal whose master side the test drives by hand, and the upload's port on its slave side.
class UploadPortTest : public testing::Test {
protected:
    void SetUp() override {
        char name[128] = {};
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        path_ = name;
        ::close(slave_);  // the port opens its own descriptor
        slave_ = -1;
        auto opened = serial::open_port_stream(path_, serial::FlowControl::None, context_.get_executor());
        ASSERT_TRUE(opened.ok()) << opened.error().detail;
        port_.emplace(std::move(opened).value());
    }
    void TearDown() override {
        port_.reset();
        close_master();
    }

    template <class T>
    T run(asio::awaitable<T> task) {
        auto wrapped = [](asio::awaitable<T> inner) -> asio::awaitable<std::optional<T>> {
            co_return std::optional<T>(co_await std::move(inner));
        };
        auto future = asio::co_spawn(context_, wrapped(std::move(task)), asio::use_future);
        context_.restart();
        context_.run();
        return *future.get();
    }

    ByteRead read_byte(std::chrono::milliseconds wait) { return run(port_->async_read_byte(Clock::now() + wait)); }

    void send_from_module(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What the host has written so far, as far as it arrives within the wait.
    std::string received_by_module(std::size_t count, std::chrono::milliseconds wait = 1000ms) {
        std::string received;
        const auto deadline = Clock::now() + wait;
        while (received.size() < count && Clock::now() < deadline) {
            pollfd watched{master_, POLLIN, 0};
            if (::poll(&watched, 1, 10) == 1) {
                char buffer[256];
                const auto n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) {
                    received.append(buffer, static_cast<std::size_t>(n));
                }
            }
        }
        return received;
    }

    void close_master() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

    asio::io_context context_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::optional<UploadPort> port_;
};

TEST_F(UploadPortTest, ReadsAWaitingByteAndLeavesALateOneForTheNextRead) {
    send_from_module("\xE6");
    const ByteRead waiting = read_byte(100ms);
    EXPECT_EQ(waiting.outcome, ByteRead::Outcome::Byte);
    EXPECT_EQ(waiting.byte, 0xE6);

    const auto started = Clock::now();
    const ByteRead nothing = read_byte(100ms);
    const auto waited = Clock::now() - started;
    EXPECT_EQ(nothing.outcome, ByteRead::Outcome::DeadlinePassed);
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 1000ms);  // a waiting read that ignored its deadline would still be waiting

    // Sent after that deadline: nothing was lost by the cancelled read.
    send_from_module("\xE0\xE1");
    EXPECT_EQ(read_byte(100ms).byte, 0xE0);
    EXPECT_EQ(read_byte(100ms).byte, 0xE1);
}

TEST_F(UploadPortTest, PassesFlowControlBytesBothWaysBecauseFlowControlIsOff) {
    send_from_module("\x13\x11");
    EXPECT_EQ(read_byte(100ms).byte, 0x13);  // XOFF: with flow control on the driver would swallow it
    EXPECT_EQ(read_byte(100ms).byte, 0x11);

    const std::string record = "\xE3:0200000411\x13\x11\r";
    const auto written = run(port_->async_write_all(record));
    ASSERT_TRUE(written.ok()) << io_error_text(written.error());
    EXPECT_EQ(received_by_module(record.size()), record);
}

TEST_F(UploadPortTest, TheEndOfTheStreamIsAFailedReadAndLaterWritesFail) {
    close_master();  // the adapter is unplugged
    const ByteRead after_unplug = read_byte(1000ms);
    EXPECT_EQ(after_unplug.outcome, ByteRead::Outcome::Failed);
    EXPECT_EQ(io_error_text(after_unplug.error), "early eof");

    const auto written = run(port_->async_write_all("X\r"));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(io_error_text(written.error()), "Input/output error (os error 5)");
}

TEST_F(UploadPortTest, HoldsThePortExclusivelyUntilClosed) {
    auto second = serial::open_port_stream(path_, serial::FlowControl::None, context_.get_executor());
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().detail, "Device or resource busy (os error 16)");
    EXPECT_EQ(second.error().port, path_);

    port_->close();
    auto again = serial::open_port_stream(path_, serial::FlowControl::None, context_.get_executor());
    EXPECT_TRUE(again.ok());

    // A closed handle fails instead of touching a descriptor that may belong to someone else now.
    EXPECT_EQ(read_byte(10ms).outcome, ByteRead::Outcome::Failed);
    EXPECT_FALSE(run(port_->async_write_all("X\r")).ok());
}

}  // namespace
}  // namespace relvo::firmware
