#include "commands/serial_commands.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <thread>
#include <variant>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include "commands/module_commands.hpp"
#include "json/writer.hpp"
#include "support/link_fixture.hpp"
#include "support/port_probe.hpp"

namespace asio = boost::asio;
using namespace std::chrono_literals;
using relvo::protocol::SerialError;
using relvo::test_support::json_text;
using relvo::test_support::LinkFixture;
using relvo::test_support::RecordedEvent;
using relvo::test_support::SimModule;
using relvo::test_support::wait_until;

namespace {

std::string payload_json(const SerialError& error) {
    return relvo::json::to_compact(relvo::protocol::serial_error_to_json(error));
}

// The text as it stands inside a JSON string (without the quotes).
std::string json_inner(const std::string& text) {
    std::string quoted;
    relvo::json::write_string(quoted, text);
    return quoted.substr(1, quoted.size() - 2);
}

const std::string NOT_CONNECTED = R"({"code":"not_connected","message":"not connected"})";

auto connect(LinkFixture& link, const std::string& port) {
    return link.run(relvo::commands::connect(link.app.handle(), link.state, port));
}

// Another process holding the port with the advisory lock, until destroyed.
class PortHolder {
public:
    explicit PortHolder(const std::string& path) {
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
            [[maybe_unused]] auto written = ::write(ready[1], &ok, 1);
            char ignored;
            [[maybe_unused]] auto read_back = ::read(hold[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        char answer = 'n';
        held_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~PortHolder() {
        ::close(hold_);
        ::waitpid(pid_, nullptr, 0);
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    bool held_ = false;
};

}  // namespace

TEST(Connect, OpensTheLinkAndTheModuleAnswersItsQuery) {
    LinkFixture link;
    ASSERT_TRUE(connect(link, link.sim.port_path()).ok());
    EXPECT_EQ(link.connected_port(), link.sim.port_path());
    ASSERT_TRUE(link.app.wait_for_event("module://watchdog", 2s));
    EXPECT_EQ(link.sim.received_lines(), std::vector<std::string>{"Q"});
    std::vector<std::string> module_events;
    for (const auto& event : link.app.events()) {
        if (event.name != "serial://line") {
            module_events.push_back(event.name);
        }
    }
    std::vector<std::string> expected = {"module://identity", "module://version", "module://serial", "module://name"};
    expected.insert(expected.end(), 8, "module://channel");
    expected.push_back("module://watchdog");
    EXPECT_EQ(module_events, expected);
    EXPECT_EQ(link.app.payloads_of("module://name"), std::vector<std::string>{json_text("Halle 3")});
}

TEST(Connect, WhileAPortIsOpenNamesTheOpenPort) {
    LinkFixture link;
    SimModule other;
    ASSERT_TRUE(connect(link, link.sim.port_path()).ok());
    for (const std::string& asked : {link.sim.port_path(), other.port_path()}) {
        auto again = connect(link, asked);
        ASSERT_FALSE(again.ok()) << asked;
        EXPECT_EQ(payload_json(again.error()), R"({"code":"already_connected","message":"already connected to )" +
                                                   link.sim.port_path() + R"(","values":{"port":")" +
                                                   link.sim.port_path() + R"("}})");
    }
    EXPECT_EQ(link.connected_port(), link.sim.port_path());
}

TEST(Connect, TwoConnectsAtOnceOpenThePortOnce) {
    LinkFixture link;
    auto first =
        asio::co_spawn(link.app.runtime().executor(),
                       relvo::commands::connect(link.app.handle(), link.state, link.sim.port_path()), asio::use_future);
    auto second =
        asio::co_spawn(link.app.runtime().executor(),
                       relvo::commands::connect(link.app.handle(), link.state, link.sim.port_path()), asio::use_future);
    const bool first_ok = first.get().ok();
    const bool second_ok = second.get().ok();
    EXPECT_NE(first_ok, second_ok);
    EXPECT_TRUE(link.sim.wait_for_lines(1, 2s));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(link.sim.received_lines(), std::vector<std::string>{"Q"});
}

TEST(Connect, FailuresToOpenLeaveTheSlotEmpty) {
    LinkFixture link;
    PortHolder holder(link.sim.port_path());
    ASSERT_TRUE(holder.held());
    struct Case {
        std::string port;
        std::string detail;
    };
    // A free port whose name is only the part before a NUL: the system would open it, the link must not.
    SimModule free_port;
    const std::vector<Case> cases = {
        {link.sim.port_path(), "Device or resource busy (os error 16)"},  // held by another program
        {"/dev/relvo-missing", "No such file or directory (os error 2)"},
        {free_port.port_path() + std::string("\0tail", 5), "port name contains a NUL byte"},
    };
    for (const auto& c : cases) {
        const std::string port = json_inner(c.port);
        auto opened = connect(link, c.port);
        ASSERT_FALSE(opened.ok()) << port;
        EXPECT_EQ(payload_json(opened.error()), R"({"code":"could_not_open","message":"could not open )" + port + ": " +
                                                    c.detail + R"(","values":{"detail":")" + c.detail +
                                                    R"(","port":")" + port + R"("}})");
        EXPECT_EQ(link.connected_port(), std::nullopt);
    }
    EXPECT_TRUE(relvo::test_support::port_lock_is_free(free_port.port_path()));
    std::this_thread::sleep_for(50ms);  // a "Q" would have arrived by now
    EXPECT_TRUE(free_port.received_lines().empty());
}

// The "Q" is made to fail for real: the module first holds our output with XOFF, then the adapter is pulled
// while the write waits, which fails it with EIO. The reader is kept busy with a line that was already
// waiting, so the test sees the link as connect left it: still open, and still delivering what was read.
TEST(Connect, AFailedQueryLineLeavesTheLinkOpen) {
    LinkFixture link;
    link.sim.set_silent(true);
    link.sim.send_raw(
        "\x13"
        "Vwaiting\rNsecond\r");  // XOFF, then two lines waiting for whoever opens
    std::promise<void> blocked;
    std::promise<void> release;
    link.app.set_emit_hook([&](const RecordedEvent& event) {
        if (event.name == "serial://line" && event.payload == json_text("Vwaiting")) {
            blocked.set_value();
            release.get_future().wait();
        }
    });
    auto connected =
        asio::co_spawn(link.app.runtime().executor(),
                       relvo::commands::connect(link.app.handle(), link.state, link.sim.port_path()), asio::use_future);
    ASSERT_EQ(blocked.get_future().wait_for(2s), std::future_status::ready);
    EXPECT_EQ(connected.wait_for(50ms), std::future_status::timeout);  // "Q" is held by the XOFF
    link.sim.vanish();
    auto result = connected.get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(
        payload_json(result.error()),
        R"json({"code":"write_failed","message":"write failed: Input/output error (os error 5)","values":{"detail":"Input/output error (os error 5)"}})json");
    EXPECT_EQ(link.connected_port(), link.sim.port_path());

    release.set_value();
    ASSERT_TRUE(link.app.wait_for_event("serial://disconnected", 2s));
    EXPECT_EQ(link.app.payloads_of("serial://line"),
              (std::vector<std::string>{json_text("Vwaiting"), json_text("Nsecond")}));
}

TEST(Disconnect, ClosesTheLinkAndTheReaderReportsIt) {
    LinkFixture link;
    auto nothing_open = link.run(relvo::commands::disconnect(link.state));
    ASSERT_FALSE(nothing_open.ok());
    EXPECT_EQ(payload_json(nothing_open.error()), R"({"code":"not_connected","message":"not connected"})");

    ASSERT_TRUE(connect(link, link.sim.port_path()).ok());
    ASSERT_TRUE(link.run(relvo::commands::disconnect(link.state)).ok());
    EXPECT_EQ(link.run(relvo::commands::connected_port(link.state)), std::nullopt);
    auto disconnected = link.app.wait_for_event("serial://disconnected", 2s);
    ASSERT_TRUE(disconnected);
    EXPECT_EQ(disconnected->payload, json_text(link.sim.port_path()));
    // The port is free again once the reader has ended.
    ASSERT_TRUE(connect(link, link.sim.port_path()).ok());
}

// The module holds our output with XOFF and never sends XON: a ping waits in its write, a query waits for the
// writer lock behind it. Disconnecting ends both at once and frees the port before the reader reports the
// end, so the port can be connected again; nothing sent before the disconnect reaches the module later.
TEST(Disconnect, EndsSendsHeldByXoffAndFreesThePortForTheNextConnect) {
    LinkFixture link;
    link.sim.set_silent(true);
    ASSERT_TRUE(connect(link, link.sim.port_path()).ok());
    ASSERT_TRUE(link.sim.wait_for_lines(1, 2s));
    ASSERT_TRUE(link.hold_output_with_xoff());
    const auto connection = link.state->slot;  // read after connect answered: nothing else touches the slot
    ASSERT_TRUE(connection);

    auto pinged = link.start(relvo::commands::ping(link.state));
    ASSERT_TRUE(relvo::test_support::wait_until([&] { return !connection->writer.try_lock(); }, 2s));
    auto queried = link.start(relvo::commands::query(link.state));
    ASSERT_TRUE(relvo::test_support::wait_until([&] { return connection->writer.waiting_count() == 1; }, 2s));
    EXPECT_EQ(pinged.wait_for(50ms), std::future_status::timeout) << "the XOFF did not hold the ping";

    const std::string port = link.sim.port_path();
    auto free_at_event = relvo::test_support::probe_at_disconnect_event(
        link.app, [port] { return relvo::test_support::port_lock_is_free(port); });
    ASSERT_TRUE(link.run(relvo::commands::disconnect(link.state)).ok());
    ASSERT_EQ(pinged.wait_for(1s), std::future_status::ready) << "the ping still waits for the module";
    EXPECT_EQ(payload_json(pinged.get().error()), NOT_CONNECTED);
    ASSERT_EQ(queried.wait_for(1s), std::future_status::ready) << "the query still waits for the writer lock";
    EXPECT_EQ(payload_json(queried.get().error()), NOT_CONNECTED);
    ASSERT_EQ(free_at_event.wait_for(2s), std::future_status::ready) << "no serial://disconnected";
    EXPECT_TRUE(free_at_event.get()) << "the port was still held when serial://disconnected was emitted";

    // Connected again at once; its "Q" waits for the XON like any line.
    auto reconnected = link.start(relvo::commands::connect(link.app.handle(), link.state, port));
    ASSERT_TRUE(relvo::test_support::wait_until(
        [&] { return reconnected.wait_for(0s) == std::future_status::ready || link.connected_port() == port; }, 2s));
    if (reconnected.wait_for(0s) == std::future_status::ready) {
        const auto answer = reconnected.get();
        FAIL() << (answer.ok() ? std::string("connect answered before the XON")
                               : relvo::protocol::serial_error_display(answer.error()));
    }
    link.sim.send_raw("\x11");  // XON
    ASSERT_EQ(reconnected.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(reconnected.get().ok());
    ASSERT_TRUE(link.run(relvo::commands::ping(link.state)).ok());
    ASSERT_TRUE(link.sim.wait_for_lines(3, 2s));
    std::this_thread::sleep_for(50ms);  // anything held back from the first connection would be here by now
    EXPECT_EQ(link.sim.received_lines(), (std::vector<std::string>{"Q", "Q", ">"}));
}

namespace {

using ConnectAnswer = std::future<relvo::Result<void, SerialError>>;

// The text of a command's answer, for the messages of failed checks.
std::string answer_text(const relvo::Result<void, SerialError>& answer) {
    return answer.ok() ? std::string("null") : payload_json(answer.error());
}

// A link to a module that answers nothing: only the "Q" lines of connect reach it, and only the lines the test
// injects come back.
struct QuietLink : LinkFixture {
    QuietLink() {
        sim.set_silent(true);
        descriptors_before = relvo::test_support::open_descriptors_of(sim.port_path());
        EXPECT_TRUE(connect(*this, sim.port_path()).ok());
        EXPECT_TRUE(sim.wait_for_lines(1, 2s));
    }

    ConnectAnswer start_connect() { return start(relvo::commands::connect(app.handle(), state, sim.port_path())); }

    // True when the connect has not answered but waits for the end of the old connection's reader (with
    // waiting - 1 others).
    static bool waits_for_the_old_reader(ConnectAnswer& answer, const std::shared_ptr<relvo::serial::Connection>& old,
                                         std::size_t waiting = 1) {
        wait_until(
            [&] { return answer.wait_for(0s) == std::future_status::ready || old->ended.waiting_count() >= waiting; },
            5s);
        return answer.wait_for(0s) != std::future_status::ready && old->ended.waiting_count() >= waiting;
    }

    // Closes the link, waits for the end of its reader (the given number of ends in all) and tells whether a
    // descriptor of the port is still open then (the simulated module's own is counted before the test).
    bool port_closed_after_disconnect(std::size_t disconnects) {
        EXPECT_TRUE(run(relvo::commands::disconnect(state)).ok());
        EXPECT_TRUE(app.wait_for_count("serial://disconnected", disconnects, 20s));
        return relvo::test_support::open_descriptors_of(sim.port_path()) == descriptors_before;
    }

    std::size_t descriptors_before = 0;
};

// The orders in which a connect after a disconnect can meet the end of the old link's reader.
enum class EndingOrder {
    reader_still_holds_the_port,  // connect comes while the old reader is busy with a line
    connect_ahead_of_the_reader,  // the old reader has closed the port, connect takes the slot lock first
    reader_ahead_of_the_connect,  // the old reader has closed the port and takes the slot lock first
};

struct EndingOrderCase {
    const char* label;
    EndingOrder order;
};

}  // namespace

// The old reader is held up inside a line of its own, and the slot lock is held by the test while the two
// line up for it. Whatever the order, connect opens the port once the old reader has let go of it, the old
// link's "serial://disconnected" comes before connect's answer, and the new link stays in the slot and works.
TEST(ConnectAfterDisconnect, OpensThePortOnceTheOldReaderHasEndedInEveryOrder) {
    const std::vector<EndingOrderCase> cases = {
        {"the old reader still holds the port", EndingOrder::reader_still_holds_the_port},
        {"connect ahead of the ending reader", EndingOrder::connect_ahead_of_the_reader},
        {"the ending reader ahead of connect", EndingOrder::reader_ahead_of_the_connect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QuietLink link;
        const std::string port = link.sim.port_path();
        const auto old_connection = link.state->slot;  // read after connect answered: nothing else touches it
        ASSERT_TRUE(old_connection);
        relvo::test_support::EmitHold hold(link.app, "serial://line", json_text("Vold"));
        link.sim.send_raw("Vold\r");
        ASSERT_TRUE(hold.held_within(2s));
        ASSERT_TRUE(link.run(relvo::commands::disconnect(link.state)).ok());

        std::optional<ConnectAnswer> reconnected;
        auto& slot_lock = link.state->slot_lock;
        switch (c.order) {
        case EndingOrder::reader_still_holds_the_port: {
            reconnected = link.start_connect();
            ASSERT_TRUE(link.waits_for_the_old_reader(*reconnected, old_connection)) << answer_text(reconnected->get());
            hold.release();
            break;
        }
        case EndingOrder::connect_ahead_of_the_reader: {
            auto slot_guard = slot_lock.try_lock();
            ASSERT_TRUE(slot_guard);
            reconnected = link.start_connect();
            ASSERT_TRUE(wait_until([&] { return slot_lock.waiting_count() == 1; }, 5s));
            hold.release();  // the reader closes the port, then lines up behind connect
            ASSERT_TRUE(wait_until([&] { return slot_lock.waiting_count() == 2; }, 5s));
            break;
        }
        case EndingOrder::reader_ahead_of_the_connect: {
            auto slot_guard = slot_lock.try_lock();
            ASSERT_TRUE(slot_guard);
            hold.release();
            ASSERT_TRUE(wait_until([&] { return slot_lock.waiting_count() == 1; }, 5s));
            reconnected = link.start_connect();
            ASSERT_TRUE(wait_until([&] { return slot_lock.waiting_count() == 2; }, 5s));
            break;
        }
        }
        ASSERT_EQ(reconnected->wait_for(5s), std::future_status::ready);
        const auto answer = reconnected->get();
        EXPECT_TRUE(answer.ok()) << answer_text(answer);
        EXPECT_EQ(link.app.payloads_of("serial://disconnected"), std::vector<std::string>{json_text(port)})
            << "the old link's end was not reported before connect answered";
        EXPECT_EQ(link.connected_port(), port);
        ASSERT_TRUE(link.run(relvo::commands::ping(link.state)).ok());
        EXPECT_TRUE(link.sim.wait_for_lines(3, 2s));
        EXPECT_EQ(link.sim.received_lines(), (std::vector<std::string>{"Q", "Q", ">"}));
        EXPECT_TRUE(link.port_closed_after_disconnect(2)) << "a descriptor of the port is still open";
    }
}

TEST(ConnectAfterDisconnect, TwoConnectsWhileTheOldReaderEndsOpenThePortOnce) {
    QuietLink link;
    const std::string port = link.sim.port_path();
    const auto old_connection = link.state->slot;
    ASSERT_TRUE(old_connection);
    relvo::test_support::EmitHold hold(link.app, "serial://line", json_text("Vold"));
    link.sim.send_raw("Vold\r");
    ASSERT_TRUE(hold.held_within(2s));
    ASSERT_TRUE(link.run(relvo::commands::disconnect(link.state)).ok());

    auto first = link.start_connect();
    auto second = link.start_connect();
    ASSERT_TRUE(link.waits_for_the_old_reader(first, old_connection, 2)) << answer_text(first.get());
    ASSERT_TRUE(link.waits_for_the_old_reader(second, old_connection, 2)) << answer_text(second.get());
    hold.release();

    ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(5s), std::future_status::ready);
    std::vector<std::string> answers = {answer_text(first.get()), answer_text(second.get())};
    std::sort(answers.begin(), answers.end());
    const std::string already_connected = R"({"code":"already_connected","message":"already connected to )" + port +
                                          R"(","values":{"port":")" + port + R"("}})";
    EXPECT_EQ(answers, (std::vector<std::string>{"null", already_connected}));
    EXPECT_EQ(link.connected_port(), port);
    EXPECT_TRUE(link.sim.wait_for_lines(2, 2s));
    EXPECT_TRUE(link.port_closed_after_disconnect(2)) << "a descriptor of the port is still open";
    EXPECT_EQ(link.sim.received_lines(), (std::vector<std::string>{"Q", "Q"}));
}

namespace {

// How the disconnect and the connect of one cycle are issued.
enum class CycleIssue {
    in_sequence,  // connect once disconnect has answered, as the page does
    together,     // both at once: connect may also come first and find the link still open
};

struct CycleTally {
    int connected = 0;
    int busy = 0;
    int not_connected = 0;
    int already_connected = 0;  // only a connect issued together with its disconnect may get it
    int lost_at = -1;           // the cycle whose connect answered not_connected first (its link was lost)
    int busy_before_lost = 0;
    std::vector<std::string> other;

    void take(const relvo::Result<void, SerialError>& answer) {
        if (answer.ok()) {
            return;
        }
        const std::string text = payload_json(answer.error());
        if (text.find("Device or resource busy") != std::string::npos) {
            ++busy;
            busy_before_lost += lost_at < 0 ? 1 : 0;
        } else if (text == NOT_CONNECTED) {
            ++not_connected;
        } else if (other.size() < 5) {
            other.push_back(text);
        }
    }
    void take_connect(int cycle, const relvo::Result<void, SerialError>& answer) {
        take(answer);
        connected += answer.ok() ? 1 : 0;
        if (!answer.ok() && payload_json(answer.error()) == NOT_CONNECTED && lost_at < 0) {
            lost_at = cycle;
        }
    }
};

}  // namespace

// 2,000 cycles of disconnect and connect on one port, as fast as the link takes them. No connect finds our
// own port busy, none loses its connection, and once the last link is closed no descriptor of the port is open.
TEST(ConnectAfterDisconnect, TwoThousandCyclesNeverFindThePortBusy) {
    constexpr int CYCLES = 2000;
    for (const CycleIssue issue : {CycleIssue::in_sequence, CycleIssue::together}) {
        SCOPED_TRACE(issue == CycleIssue::in_sequence ? "in sequence" : "together");
        QuietLink link;
        CycleTally tally;
        tally.connected = 1;
        for (int cycle = 0; cycle < CYCLES; ++cycle) {
            if (issue == CycleIssue::in_sequence) {
                tally.take(link.run(relvo::commands::disconnect(link.state)));
                tally.take_connect(
                    cycle, link.run(relvo::commands::connect(link.app.handle(), link.state, link.sim.port_path())));
                continue;
            }
            auto disconnected = link.start(relvo::commands::disconnect(link.state));
            auto connected = link.start_connect();
            tally.take(disconnected.get());
            auto answer = connected.get();
            if (!answer.ok() && std::holds_alternative<relvo::protocol::AlreadyConnected>(answer.error())) {
                // Connect came first: the disconnect then closed the link, so this cycle connects again.
                ++tally.already_connected;
                answer = link.run(relvo::commands::connect(link.app.handle(), link.state, link.sim.port_path()));
            }
            tally.take_connect(cycle, answer);
        }
        std::printf(
            "[ figures  ] %s: %d connected, %d busy (%d before a link was lost), %d not_connected, "
            "first link lost in cycle %d, %d connects came first\n",
            issue == CycleIssue::in_sequence ? "in sequence" : "together", tally.connected, tally.busy,
            tally.busy_before_lost, tally.not_connected, tally.lost_at, tally.already_connected);
        EXPECT_EQ(tally.busy, 0);
        EXPECT_EQ(tally.not_connected, 0);
        EXPECT_TRUE(tally.other.empty()) << tally.other.front();
        EXPECT_EQ(tally.connected, CYCLES + 1);
        EXPECT_TRUE(link.port_closed_after_disconnect(static_cast<std::size_t>(tally.connected)))
            << "a descriptor of the port is still open";
    }
}
