/*
 * Checks the module commands against a simulated module reached through LinkFixture, which
 * provides app, state, sim, and run or start to execute a command's coroutine. The commands are
 * the one-letter requests, write_name, write_watchdog and write_channels. ConnectedLink connects
 * first and clears the events from connect, so each test sees only its own lines and events. The
 * checks cover the exact lines the simulator receives, the module events the app emits, the timing
 * of the pauses in a channel write, not_connected without a port, and that a write cut short by a
 * reconnect sends nothing to the next module.
 */
#include "commands/module_commands.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "commands/serial_commands.hpp"
#include "json/writer.hpp"
#include "support/link_fixture.hpp"

using namespace std::chrono_literals;
using relvo::protocol::Channel;
using relvo::protocol::ChannelList;
using relvo::test_support::json_text;
using relvo::test_support::LinkFixture;
using Clock = std::chrono::steady_clock;

namespace {

struct ConnectedLink : LinkFixture {
    ConnectedLink() {
        EXPECT_TRUE(run(relvo::commands::connect(app.handle(), state, sim.port_path())).ok());
        EXPECT_TRUE(app.wait_for_event("module://watchdog", 2s));  // the answer to connect's "Q"
        app.clear_events();
    }
};

// Gives the exact JSON text of any error that error_to_json_value accepts, for string comparison.
template <class Error>
std::string payload_json(const Error& error) {
    return relvo::json::to_compact(relvo::protocol::error_to_json_value(error));
}

using Request = boost::asio::awaitable<relvo::Result<void, relvo::protocol::SerialError>> (*)(
    std::shared_ptr<relvo::serial::SerialState>);

// A null payload skips the payload check; query's identity answer is only required to arrive.
struct RequestCase {
    const char* line;
    Request request;
    const char* event;  // the module's answer arrives as this event
    const char* payload;
};

// 165 is 0xA5 and 3 is 0x03, the inputs and outputs the first test puts into the simulator; ping's
// alive event carries null.
const std::vector<RequestCase> REQUEST_CASES = {
    {">", &relvo::commands::ping, "module://alive", "null"},
    {"Q", &relvo::commands::query, "module://identity", nullptr},
    {"I", &relvo::commands::read_inputs, "module://inputs", "165"},
    {"O", &relvo::commands::read_outputs, "module://outputs", "3"},
};

// write_channels reports its steps as these events; the payloads come back in the order emitted.
std::vector<std::string> progress_of(const LinkFixture& link) {
    return link.app.payloads_of("module://write-progress");
}

}  // namespace

TEST(ModuleRequests, SendTheirLetterAndTheAnswerArrivesAsAnEvent) {
    ConnectedLink link;
    link.sim.update_state([](auto& s) {
        s.inputs = 0xA5;
        s.outputs = 0x03;
    });
    for (const auto& c : REQUEST_CASES) {
        // Cleared per case, so wait_for_event finds this request's event and not one left from an
        // earlier case.
        link.app.clear_events();
        ASSERT_TRUE(link.run(c.request(link.state)).ok()) << c.line;
        auto event = link.app.wait_for_event(c.event, 2s);
        ASSERT_TRUE(event) << c.line;
        if (c.payload != nullptr) {
            EXPECT_EQ(event->payload, c.payload) << c.line;
        }
        // The request's letter must be the latest line the module received.
        EXPECT_EQ(link.sim.received_lines().back(), c.line);
    }
}

TEST(ModuleRequests, AnswerAsSoonAsTheLineIsWrittenEvenFromASilentModule) {
    ConnectedLink link;
    // The module now answers nothing, so a command that waited for an answer would not return.
    link.sim.set_silent(true);
    const auto start = Clock::now();
    ASSERT_TRUE(link.run(relvo::commands::ping(link.state)).ok());
    EXPECT_LT(Clock::now() - start, 1500ms);  // waiting for an answer would never end: the module is silent
}

// LinkFixture alone never connects, so each command fails with a bare not_connected, which has no
// values.
TEST(ModuleCommands, EveryCommandFailsWithNotConnectedWithoutAPort) {
    LinkFixture link;
    const std::string not_connected = R"({"code":"not_connected","message":"not connected"})";
    for (const auto& c : REQUEST_CASES) {
        auto sent = link.run(c.request(link.state));
        ASSERT_FALSE(sent.ok());
        EXPECT_EQ(payload_json(sent.error()), not_connected) << c.line;
    }
    auto named = link.run(relvo::commands::write_name(link.state, "x"));
    ASSERT_FALSE(named.ok());
    EXPECT_EQ(payload_json(named.error()), not_connected);
    auto watchdog = link.run(relvo::commands::write_watchdog(link.state, {1, 2}));
    ASSERT_FALSE(watchdog.ok());
    EXPECT_EQ(payload_json(watchdog.error()), not_connected);
}

TEST(WriteName, SendsTheNameUnchangedAndRefusesACR) {
    ConnectedLink link;
    // The UTF-8 bytes are split into two literals because "f" is a hex digit and would otherwise
    // extend the \xBC escape.
    ASSERT_TRUE(link.run(relvo::commands::write_name(link.state,
                                                     "Pr\xC3\xBC"
                                                     "fstand"))
                    .ok());
    // An empty name and one with an LF are sent as given; only a CR is refused.
    ASSERT_TRUE(link.run(relvo::commands::write_name(link.state, "")).ok());
    ASSERT_TRUE(link.run(relvo::commands::write_name(link.state, "a\nb")).ok());
    auto refused = link.run(relvo::commands::write_name(link.state, "a\rb"));
    ASSERT_FALSE(refused.ok());
    // The refusal is "internal" with the message as detail, and the CR shows as an escaped \r.
    EXPECT_EQ(
        payload_json(refused.error()),
        R"({"code":"internal","message":"module name \"a\\rb\" contains a CR","values":{"detail":"module name \"a\\rb\" contains a CR"}})");
    ASSERT_TRUE(link.run(relvo::commands::ping(link.state)).ok());  // a marker: nothing of the refused name precedes it
    // Five lines: connect's "Q", the three accepted names and the ping.
    ASSERT_TRUE(link.sim.wait_for_lines(5, 2s));
    // Each name goes out as "n" followed by its bytes unchanged.
    const std::vector<std::string> expected = {"Q",
                                               "nPr\xC3\xBC"
                                               "fstand",
                                               "n", "na\nb", ">"};
    EXPECT_EQ(link.sim.received_lines(), expected);
    // The module keeps the name's bytes and reports them: the name reads back as it was written.
    ASSERT_TRUE(link.app.wait_for_event("module://name", 2s, "\"Pr\u00fcfstand\""));
}

TEST(WriteWatchdog, SendsTheNibbleLine) {
    ConnectedLink link;
    ASSERT_TRUE(link.run(relvo::commands::write_watchdog(link.state, {50, 0x81})).ok());
    ASSERT_TRUE(link.run(relvo::commands::write_watchdog(link.state, {0, 0})).ok());
    ASSERT_TRUE(link.sim.wait_for_lines(3, 2s));
    // Both values go out as a "d" line of four characters; {0, 0} gives four "@".
    EXPECT_EQ(link.sim.received_lines(), (std::vector<std::string>{"Q", "dCBHA", "d@@@@"}));
    // The module reports back the first write, with 0x81 shown as 129.
    EXPECT_TRUE(link.app.wait_for_event("module://watchdog", 2s, R"({"timeout_tenths":50,"outputs":129})"));
}

TEST(WriteChannels, OneDirtyChannelThenRebootWithTheFixedPauses) {
    ConnectedLink link;
    ChannelList channels{};
    channels[3].func = relvo::protocol::Func::Anzug;
    channels[3].inputs = 0x03;
    channels[3].t1 = {15, relvo::protocol::TimeBase::S};
    relvo::commands::DirtyFlags dirty{};
    dirty[3] = true;
    const auto start = Clock::now();
    ASSERT_TRUE(link.run(relvo::commands::write_channels(link.app.handle(), link.state, channels, dirty)).ok());
    const auto took = Clock::now() - start;
    // The next test shows the reboot alone takes at least 2 s, so the extra 0.5 s here comes from
    // the pause after the channel line.
    EXPECT_GE(took, 2500ms);
    EXPECT_LT(took, 4400ms);  // loose: a busy machine adds scheduling delay, not the 2 s of a second reboot pause
    EXPECT_EQ(progress_of(link), (std::vector<std::string>{R"({"kind":"writing","index":3})", R"({"kind":"rebooting"})",
                                                           R"({"kind":"done"})"}));
    // One "z" line for channel 3 alone, then "X"; channels that are not dirty send nothing.
    EXPECT_EQ(link.sim.received_lines(), (std::vector<std::string>{"Q", "z3@B@C@O@A@@@@@@@@", "X"}));
    // A reboot count of 1 shows that the "X" reached the module and only once.
    EXPECT_EQ(link.sim.state().reboot_count, 1);
}

TEST(WriteChannels, NoDirtyChannelStillReboots) {
    ConnectedLink link;
    const auto start = Clock::now();
    // With no dirty flags there are no "writing" events, yet the "X" and its pause still come.
    ASSERT_TRUE(link.run(relvo::commands::write_channels(link.app.handle(), link.state, ChannelList{}, {})).ok());
    EXPECT_GE(Clock::now() - start, 2000ms);
    EXPECT_EQ(progress_of(link), (std::vector<std::string>{R"({"kind":"rebooting"})", R"({"kind":"done"})"}));
    EXPECT_EQ(link.sim.received_lines(), (std::vector<std::string>{"Q", "X"}));
}

TEST(WriteChannels, WithoutAPortEndsAtTheFirstSend) {
    LinkFixture link;
    relvo::commands::DirtyFlags dirty{};
    dirty[0] = true;
    dirty[5] = true;
    const auto start = Clock::now();
    auto written = link.run(relvo::commands::write_channels(link.app.handle(), link.state, ChannelList{}, dirty));
    ASSERT_FALSE(written.ok());
    EXPECT_LT(Clock::now() - start, 400ms);  // no pause after a failed send
    EXPECT_EQ(payload_json(written.error()), R"({"code":"not_connected","message":"not connected"})");
    // The failed first send ends the write, so channel 5 never gets a "writing" event.
    EXPECT_EQ(progress_of(link), std::vector<std::string>{R"({"kind":"writing","index":0})"});
}

// The user disconnects and connects another module while a channel write pauses between its lines: the rest
// of the write belongs to the first module, so none of it may reach the second one (its channels would be
// overwritten with the first module's and it would reboot). The write ends at its next line instead.
TEST(WriteChannels, TheLinesLeftWhenTheLinkChangesNeverReachTheNextModule) {
    ConnectedLink link;
    relvo::test_support::SimModule other;
    ChannelList channels{};
    channels[0].inputs = 0x01;
    channels[1].inputs = 0x02;
    relvo::commands::DirtyFlags dirty{};
    dirty[0] = true;
    dirty[1] = true;
    // Held inside the event that comes after the first line and its pause, before the second line is sent.
    relvo::test_support::EmitHold hold(link.app, "module://write-progress", R"({"kind":"writing","index":1})");
    // start runs the write in the background and returns a future, so the test can reconnect while
    // the write is held.
    auto writing = link.start(relvo::commands::write_channels(link.app.handle(), link.state, channels, dirty));
    ASSERT_TRUE(hold.held_within(10s)) << "the write never reached its second channel";

    // The disconnect and reconnect happen while the write sits between its two channel lines.
    ASSERT_TRUE(link.run(relvo::commands::disconnect(link.state)).ok());
    auto connected = link.run(relvo::commands::connect(link.app.handle(), link.state, other.port_path()));
    ASSERT_TRUE(connected.ok()) << relvo::protocol::serial_error_display(connected.error());
    // The other module receiving its "Q" proves the new link is open before the write resumes.
    ASSERT_TRUE(other.wait_for_lines(1, 2s));
    // Released, the write goes on to channel 1's line, finds the link changed and fails with
    // not_connected.
    hold.release();

    ASSERT_EQ(writing.wait_for(10s), std::future_status::ready);
    const auto written = writing.get();
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(payload_json(written.error()), R"({"code":"not_connected","message":"not connected"})");
    EXPECT_EQ(progress_of(link),
              (std::vector<std::string>{R"({"kind":"writing","index":0})", R"({"kind":"writing","index":1})"}));
    // The first module got only channel 0's line, and no "X".
    EXPECT_EQ(link.sim.received_lines(), (std::vector<std::string>{"Q", "z0@@@A@@@@@@@@@@@@"}));
    EXPECT_EQ(other.received_lines(), std::vector<std::string>{"Q"});
    // No reboot reached the second module either.
    EXPECT_EQ(other.state().reboot_count, 0);
    EXPECT_EQ(link.connected_port(), other.port_path());  // the new link is left as it was
}
