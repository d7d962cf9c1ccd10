#include "commands/serial_commands.hpp"

#include <chrono>
#include <future>
#include <thread>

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
