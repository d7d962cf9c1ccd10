/*
 * Tests the serial link against a simulated module. send_line, close_connection and connect run as
 * coroutines, either run to completion through run() or started through start(), which returns a
 * future. ConnectedQuietLink connects first, so "Q" is already the first line the module has
 * received, and later checks expect or skip it. The tests cover sending without a connection,
 * bytes that go out verbatim, and sends serialised and queued in order on the connection's writer
 * lock. They also cover how an unplugged port or a racing disconnect ends pending sends, closes
 * the port's descriptors and leaves the slot empty for the next connect.
 */
#include "serial/link.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <gtest/gtest.h>

#include "commands/serial_commands.hpp"
#include "runtime/task.hpp"
#include "support/link_fixture.hpp"
#include "support/port_probe.hpp"

namespace asio = boost::asio;
using namespace std::chrono_literals;
using relvo::test_support::LinkFixture;
using relvo::test_support::wait_until;

namespace {

// For sender 3 and index 7 this gives "n3-007"; because the index is padded to three digits, a
// line parsed back with sscanf and printed again matches only if it arrived whole.
std::string sender_line(int sender, int index) {
    char text[32];
    std::snprintf(text, sizeof text, "n%d-%03d", sender, index);
    return text;
}

// After set_silent(true) and a successful connect, the constructor waits until the simulator has
// received one line, so every test starts with that line already counted.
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
    // No connect has happened; the send must fail with code not_connected, and the 20 ms pause
    // gives any stray write time to reach the simulator before the empty check.
    auto sent = link.run(relvo::serial::send_line(link.state, "Q"));
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(relvo::protocol::serial_error_payload(sent.error()).code, "not_connected");
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(link.sim.received_lines().empty());
}

TEST(SendLine, WritesTheBytesUnchangedThenCR) {
    ConnectedQuietLink link;
    const std::string name_line =
        "nPr\xC3\xBC"
        "f\nstand";  // UTF-8 and an LF go out as they are
    ASSERT_TRUE(link.run(relvo::serial::send_line(link.state, name_line)).ok());
    // An empty line still goes out and must arrive as an empty received line.
    ASSERT_TRUE(link.run(relvo::serial::send_line(link.state, "")).ok());
    ASSERT_TRUE(link.run(relvo::serial::send_line(link.state, ">")).ok());
    ASSERT_TRUE(link.sim.wait_for_lines(4, 2s));
    // "Q" is the line sent by connect; the three sends must follow it in order.
    const std::vector<std::string> expected = {"Q", name_line, "", ">"};
    EXPECT_EQ(link.sim.received_lines(), expected);
}

TEST(SendLine, ConcurrentSendersNeverMixTheirLines) {
    ConnectedQuietLink link;
    constexpr int SENDERS = 8;
    constexpr int LINES_EACH = 100;
    for (int sender = 0; sender < SENDERS; ++sender) {
        asio::co_spawn(
            link.app.runtime().executor(),
            [&link, sender]() -> asio::awaitable<void> {
                for (int i = 0; i < LINES_EACH; ++i) {
                    auto sent = co_await relvo::serial::send_line(link.state, sender_line(sender, i));
                    EXPECT_TRUE(sent.ok());
                }
            },
            asio::detached);
    }
    // 1 + 8 × 100 = 801 lines: the connect line plus every sender's lines.
    ASSERT_TRUE(link.sim.wait_for_lines(1 + SENDERS * LINES_EACH, 10s));
    const auto lines = link.sim.received_lines();
    std::map<int, int> next_index;
    // Index 0 is the connect line, so parsing starts at 1.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        int sender = -1;
        int index = -1;
        // A line spliced from two senders either fails to parse into two numbers or fails to
        // reprint as itself below.
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "n%d-%d", &sender, &index), 2) << lines[i];
        ASSERT_EQ(lines[i], sender_line(sender, index)) << "mixed line";
        EXPECT_EQ(index, next_index[sender]++) << "sender " << sender;  // each sender's lines in its order
    }
    // All eight senders must have been seen.
    EXPECT_EQ(next_index.size(), static_cast<std::size_t>(SENDERS));
}

TEST(SendLine, LinesGoOutInTheOrderTheirSendersBeganToWait) {
    ConnectedQuietLink link;
    // A copy of the slot gives the test direct access to the connection's writer lock while sends
    // run.
    auto connection = link.state->slot;
    ASSERT_TRUE(connection);
    // XOFF from the module holds our output: the first sender keeps the writer lock while it waits.
    ASSERT_TRUE(link.hold_output_with_xoff());
    std::atomic<int> finished{0};
    auto start_sender = [&](int sender) {
        asio::co_spawn(
            link.app.runtime().executor(),
            [&link, &finished, sender]() -> asio::awaitable<void> {
                EXPECT_TRUE((co_await relvo::serial::send_line(link.state, sender_line(sender, 0))).ok());
                ++finished;
            },
            asio::detached);
    };
    start_sender(0);
    // Sender 0 holds the writer lock, its write stalled.
    ASSERT_TRUE(wait_until([&] { return connection->writer.is_locked(); }, 10s));
    for (int sender = 1; sender < 8; ++sender) {
        start_sender(sender);
        // Waiting until waiting_count equals this sender's number before starting the next one
        // makes the queue order equal to sender order; wait_until's result is checked by the
        // ASSERT that follows.
        wait_until([&] { return connection->writer.waiting_count() == static_cast<std::size_t>(sender); }, 10s);
        ASSERT_EQ(connection->writer.waiting_count(), static_cast<std::size_t>(sender));
    }
    // Output is held, so no send can have finished yet.
    EXPECT_EQ(finished.load(), 0);
    link.sim.send_raw("\x11");  // XON
    // Nine lines: the connect line, then one per sender in the order they queued.
    ASSERT_TRUE(link.sim.wait_for_lines(9, 10s));
    std::vector<std::string> expected = {"Q"};
    for (int sender = 0; sender < 8; ++sender) {
        expected.push_back(sender_line(sender, 0));
    }
    EXPECT_EQ(link.sim.received_lines(), expected);
}

TEST(CloseConnection, EmptiesTheSlotAtOnceAndFailsWhenNothingIsOpen) {
    ConnectedQuietLink link;
    // While open, connected_port reports the simulator's path; once the slot is empty it reports
    // nullopt.
    EXPECT_EQ(link.connected_port(), link.sim.port_path());
    ASSERT_TRUE(link.run(relvo::serial::close_connection(link.state)).ok());
    EXPECT_EQ(link.connected_port(), std::nullopt);
    auto again = link.run(relvo::serial::close_connection(link.state));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(relvo::protocol::serial_error_display(again.error()), "not connected");
    auto disconnected = link.app.wait_for_event("serial://disconnected", 2s);
    ASSERT_TRUE(disconnected);
    // The event payload is the port path as a JSON string.
    EXPECT_EQ(disconnected->payload, relvo::test_support::json_text(link.sim.port_path()));
    EXPECT_EQ(link.app.events_named("serial://disconnected").size(), 1u);
}

// The module holds our output with XOFF, one send waits in its write and two more wait for the writer lock;
// then the adapter is pulled. The reader's end ends every send on the port, and the port is closed by the
// time the reader reports the end.
TEST(SendLine, AnUnpluggedPortEndsEveryWaitingSendAndIsClosedWhenTheEndIsReported) {
    ConnectedQuietLink link;
    ASSERT_TRUE(link.hold_output_with_xoff());
    const auto connection = link.state->slot;
    ASSERT_TRUE(connection);
    std::vector<std::future<relvo::Result<void, relvo::protocol::SerialError>>> sends;
    sends.push_back(link.start(relvo::serial::send_line(link.state, ">")));
    // Polls until the writer lock can no longer be taken, meaning the first send holds it while
    // stalled in its write.
    ASSERT_TRUE(wait_until([&] { return !connection->writer.try_lock(); }, 2s));
    // Each further send starts only after the previous one has queued, so waiting_count climbs to
    // 1, then to 2.
    for (const std::size_t waiting : {1u, 2u}) {
        sends.push_back(link.start(relvo::serial::send_line(link.state, "I")));
        ASSERT_TRUE(wait_until([&] { return connection->writer.waiting_count() == waiting; }, 2s));
    }

    const std::string port = link.sim.port_path();
    auto descriptors_at_event = relvo::test_support::probe_at_disconnect_event(
        link.app, [port] { return relvo::test_support::open_descriptors_of(port) == 0; });
    // After vanish(), all three sends must finish within a second: the one stalled in its write
    // and the two queued for the lock.
    link.sim.vanish();
    for (auto& sent : sends) {
        ASSERT_EQ(sent.wait_for(1s), std::future_status::ready) << "a send still waits on the unplugged port";
        const auto result = sent.get();
        ASSERT_FALSE(result.ok());
        // The hang-up fails a write that is under way with EIO unless the reader's end has already ended it.
        const std::string text = relvo::protocol::serial_error_display(result.error());
        EXPECT_TRUE(text == "not connected" || text == "write failed: Input/output error (os error 5)") << text;
    }
    ASSERT_EQ(descriptors_at_event.wait_for(2s), std::future_status::ready) << "no serial://disconnected";
    EXPECT_TRUE(descriptors_at_event.get()) << "a descriptor of the port was open at serial://disconnected";
    EXPECT_EQ(link.connected_port(), std::nullopt);
}

// The module is unplugged just as a disconnect comes. The test holds the slot lock until the ending reader and
// the disconnect both wait for it, in either order: the link ends once, and nothing of it is left for the
// next connect to wait for.
TEST(CloseConnection, RacingTheEndOfAnUnpluggedLinkLeavesNothingBehind) {
    struct Case {
        const char* label;
        bool disconnect_first;
        const char* close_answer;
    };
    // The close answers null (success) when it acts first, and "not connected" when the reader's
    // end has already emptied the slot.
    for (const Case c :
         {Case{"the disconnect first", true, "null"}, Case{"the reader first", false, "not connected"}}) {
        SCOPED_TRACE(c.label);
        ConnectedQuietLink link;
        relvo::test_support::SimModule other;
        const std::string port = link.sim.port_path();
        auto& slot_lock = link.state->slot_lock;
        // Because the test holds the slot lock, both the close and the ending reader must queue on
        // it, and neither can act until slot_guard.reset().
        auto slot_guard = slot_lock.try_lock();
        ASSERT_TRUE(slot_guard);
        std::optional<std::future<relvo::Result<void, relvo::protocol::SerialError>>> closed;
        if (c.disconnect_first) {
            closed = link.start(relvo::serial::close_connection(link.state));
            // In this order the close must already be the lock's only waiter before the port
            // vanishes.
            ASSERT_TRUE(wait_until([&] { return slot_lock.waiting_count() == 1; }, 5s));
            link.sim.vanish();
        } else {
            link.sim.vanish();
            ASSERT_TRUE(wait_until([&] { return slot_lock.waiting_count() == 1; }, 5s));
            closed = link.start(relvo::serial::close_connection(link.state));
        }
        // The lock is released only once both contenders wait, so their order on it is the one
        // this case chose.
        ASSERT_TRUE(wait_until([&] { return slot_lock.waiting_count() == 2; }, 5s));
        slot_guard.reset();

        ASSERT_EQ(closed->wait_for(5s), std::future_status::ready);
        const auto answer = closed->get();
        EXPECT_EQ(answer.ok() ? std::string("null") : relvo::protocol::serial_error_display(answer.error()),
                  c.close_answer);
        ASSERT_TRUE(link.app.wait_for_event("serial://disconnected", 2s));
        // Exactly one disconnected event carries the old port's path, whichever side ended the
        // link.
        EXPECT_EQ(link.app.payloads_of("serial://disconnected"),
                  std::vector<std::string>{relvo::test_support::json_text(port)});
        EXPECT_EQ(link.connected_port(), std::nullopt);
        // Connecting to a second simulator must not wait on anything the ended link left behind.
        auto next = link.start(relvo::commands::connect(link.app.handle(), link.state, other.port_path()));
        ASSERT_EQ(next.wait_for(5s), std::future_status::ready) << "connect still waits for the unplugged link";
        EXPECT_TRUE(next.get().ok());
    }
}
