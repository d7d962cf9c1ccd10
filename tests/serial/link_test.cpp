#include "serial/link.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <gtest/gtest.h>

#include "commands/serial_commands.hpp"
#include "runtime/task.hpp"
#include "support/link_fixture.hpp"

namespace asio = boost::asio;
using namespace std::chrono_literals;
using relvo::test_support::LinkFixture;

namespace {

std::string sender_line(int sender, int index) {
    char text[32];
    std::snprintf(text, sizeof text, "n%d-%03d", sender, index);
    return text;
}

struct ConnectedQuietLink : LinkFixture {
    ConnectedQuietLink() {
        sim.set_silent(true);
        EXPECT_TRUE(run(relvo::commands::connect(app.handle(), state, sim.port_path())).ok());
        EXPECT_TRUE(sim.wait_for_lines(1, 2s));
    }
};

}  // namespace

TEST(SendLine, WithoutAConnectionFailsAndWritesNothing) {
    LinkFixture link;
    auto sent = link.run(relvo::serial::send_line(link.state, "Q"));
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(relvo::protocol::serial_error_payload(sent.error()).code, "not_connected");
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(link.sim.received_lines().empty());
}

TEST(SendLine, WritesTheBytesUnchangedThenCR) {
    ConnectedQuietLink link;
    const std::string name_line = "nPr\xC3\xBC" "f\nstand";  // UTF-8 and an LF go out as they are
    ASSERT_TRUE(link.run(relvo::serial::send_line(link.state, name_line)).ok());
    ASSERT_TRUE(link.run(relvo::serial::send_line(link.state, "")).ok());
    ASSERT_TRUE(link.run(relvo::serial::send_line(link.state, ">")).ok());
    ASSERT_TRUE(link.sim.wait_for_lines(4, 2s));
    const std::vector<std::string> expected = {"Q", name_line, "", ">"};
    EXPECT_EQ(link.sim.received_lines(), expected);
}

TEST(SendLine, ConcurrentSendersNeverMixTheirLines) {
    ConnectedQuietLink link;
    constexpr int senders = 8;
    constexpr int lines_each = 100;
    for (int sender = 0; sender < senders; ++sender) {
        asio::co_spawn(link.app.runtime().executor(), [&link, sender]() -> asio::awaitable<void> {
            for (int i = 0; i < lines_each; ++i) {
                auto sent = co_await relvo::serial::send_line(link.state, sender_line(sender, i));
                EXPECT_TRUE(sent.ok());
            }
        }, asio::detached);
    }
    ASSERT_TRUE(link.sim.wait_for_lines(1 + senders * lines_each, 10s));
    const auto lines = link.sim.received_lines();
    std::map<int, int> next_index;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        int sender = -1;
        int index = -1;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "n%d-%d", &sender, &index), 2) << lines[i];
        ASSERT_EQ(lines[i], sender_line(sender, index)) << "mixed line";
        EXPECT_EQ(index, next_index[sender]++) << "sender " << sender;  // each sender's lines in its order
    }
    EXPECT_EQ(next_index.size(), static_cast<std::size_t>(senders));
}

TEST(SendLine, LinesGoOutInTheOrderTheirSendersBeganToWait) {
    ConnectedQuietLink link;
    auto connection = link.state->slot;
    ASSERT_TRUE(connection);
    // XOFF from the module holds our output: the first sender keeps the writer lock while it waits. The
    // terminal takes its input in order, so once the line after the XOFF has been read, the XOFF is in force.
    link.sim.send_raw("\x13" "Vmark\r");
    ASSERT_TRUE(link.app.wait_for_event("serial://line", 10s, relvo::test_support::json_text("Vmark")));
    std::atomic<int> finished{0};
    auto start_sender = [&](int sender) {
        asio::co_spawn(link.app.runtime().executor(), [&link, &finished, sender]() -> asio::awaitable<void> {
            EXPECT_TRUE((co_await relvo::serial::send_line(link.state, sender_line(sender, 0))).ok());
            ++finished;
        }, asio::detached);
    };
    // Waits until the condition holds, or gives up after a deadline that a busy machine never reaches.
    auto wait_until = [](auto condition) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100us);
        }
        return condition();
    };
    start_sender(0);
    // Sender 0 holds the writer lock, its write stalled.
    ASSERT_TRUE(wait_until([&] { return connection->writer.is_locked(); }));
    for (int sender = 1; sender < 8; ++sender) {
        start_sender(sender);
        wait_until([&] { return connection->writer.waiting_count() == static_cast<std::size_t>(sender); });
        ASSERT_EQ(connection->writer.waiting_count(), static_cast<std::size_t>(sender));
    }
    EXPECT_EQ(finished.load(), 0);
    link.sim.send_raw("\x11");  // XON
    ASSERT_TRUE(link.sim.wait_for_lines(9, 10s));
    std::vector<std::string> expected = {"Q"};
    for (int sender = 0; sender < 8; ++sender) {
        expected.push_back(sender_line(sender, 0));
    }
    EXPECT_EQ(link.sim.received_lines(), expected);
}

TEST(CloseConnection, EmptiesTheSlotAtOnceAndFailsWhenNothingIsOpen) {
    ConnectedQuietLink link;
    EXPECT_EQ(link.connected_port(), link.sim.port_path());
    ASSERT_TRUE(link.run(relvo::serial::close_connection(link.state)).ok());
    EXPECT_EQ(link.connected_port(), std::nullopt);
    auto again = link.run(relvo::serial::close_connection(link.state));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(relvo::protocol::serial_error_display(again.error()), "not connected");
    auto disconnected = link.app.wait_for_event("serial://disconnected", 2s);
    ASSERT_TRUE(disconnected);
    EXPECT_EQ(disconnected->payload, relvo::test_support::json_text(link.sim.port_path()));
    EXPECT_EQ(link.app.events_named("serial://disconnected").size(), 1u);
}
