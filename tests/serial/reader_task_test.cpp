#include "serial/reader_task.hpp"

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "commands/serial_commands.hpp"
#include "serial/port_stream.hpp"
#include "support/link_fixture.hpp"

using namespace std::chrono_literals;
using relvo::serial::Connection;
using relvo::test_support::json_text;
using relvo::test_support::LinkFixture;
using relvo::test_support::RecordedEvent;
using relvo::test_support::wait_until;

namespace {

// Connected to a module that answers nothing, so only the bytes a test injects arrive.
struct QuietLink : LinkFixture {
    QuietLink() {
        sim.set_silent(true);
        auto connected = run(relvo::commands::connect(app.handle(), state, sim.port_path()));
        EXPECT_TRUE(connected.ok());
        EXPECT_TRUE(sim.wait_for_lines(1, 2s));  // the "Q" of connect
    }

    // Holds the reader task up inside the emit of the first "serial://line" with this payload.
    void block_reader_on_line(const std::string& payload) {
        app.set_emit_hook([this, payload](const RecordedEvent& event) {
            if (event.name == "serial://line" && event.payload == payload) {
                blocked.set_value();
                release.get_future().wait();
            }
        });
    }

    std::promise<void> blocked;
    std::promise<void> release;
};

struct SplitCase {
    const char* label;
    std::vector<std::string> chunks;  // written one by one, with a pause so that each arrives in its own read
    std::vector<std::string> lines;   // expected "serial://line" payloads (JSON)
};

}  // namespace

TEST(SerialReaderTask, CutsTheByteStreamIntoLines) {
    const std::string long_line = "V" + std::string(700, 'x');  // longer than two read buffers
    // A case a line, as laid out by hand.
    // clang-format off
    const std::vector<SplitCase> cases = {
        {"CR LF ends a line once", {"VABC\r\n"}, {json_text("VABC")}},
        {"LF inside a line is dropped", {"VAB\nCD\r"}, {json_text("VABCD")}},
        {"CR CR gives no line", {"\r\r"}, {}},
        {"a line across several reads", {"VA", "B", "C\r"}, {json_text("VABC")}},
        {"two lines in one read", {"V1\rV2\r"}, {json_text("V1"), json_text("V2")}},
        {"a line longer than the buffer", {long_line.substr(0, 300), long_line.substr(300) + "\r"}, {json_text(long_line)}},
        {"control bytes stay in the line", {std::string("V\x00x\x01\r", 5)}, {R"("V\u0000x\u0001")"}},
        {"0xE9 is the character U+00E9", {"N\xE9\r"}, {"\"N\xC3\xA9\""}},
        {"XON never reaches the reader", {"VA\x11" "B\r"}, {json_text("VAB")}},
    };
    // clang-format on
    QuietLink link;
    for (const auto& c : cases) {
        link.app.clear_events();
        for (const auto& chunk : c.chunks) {
            link.sim.send_raw(chunk);
            std::this_thread::sleep_for(15ms);
        }
        link.sim.send_raw("Vmark\r");
        ASSERT_TRUE(link.app.wait_for_event("serial://line", 2s, json_text("Vmark"))) << c.label;
        auto lines = link.app.payloads_of("serial://line");
        lines.pop_back();  // the mark
        EXPECT_EQ(lines, c.lines) << c.label;
    }
}

TEST(SerialReaderTask, EachLineIsFollowedByItsModuleEvent) {
    QuietLink link;
    link.app.clear_events();
    link.sim.send_raw("IBA\rQ\rI@\r\xE9\rNK\xC3\xBChlraum\r");
    ASSERT_TRUE(link.app.wait_for_count("serial://line", 5, 2s));
    ASSERT_TRUE(link.app.wait_for_count("module://name", 1, 2s));
    // The raw line shows every byte as its Latin-1 character; the name's event has the UTF-8 name it carries.
    const std::vector<RecordedEvent> expected = {
        {"serial://line", json_text("IBA")},
        {"module://inputs", "33"},
        {"serial://line", json_text("Q")},
        {"serial://line", json_text("I@")},
        {"module://parse-error", R"("hex decode failed: expected an even number of hex characters, got 1")"},
        {"serial://line", "\"\xC3\xA9\""},
        {"module://parse-error", "\"unknown response opcode '\xC3\xA9'\""},
        {"serial://line", "\"NK\u00c3\u00bchlraum\""},
        {"module://name", "\"K\u00fchlraum\""},
    };
    EXPECT_EQ(link.app.events(), expected);
}

TEST(SerialReaderTask, StopWinsOverBytesWaitingInThePort) {
    QuietLink link;
    link.app.clear_events();
    link.block_reader_on_line(json_text("VA"));
    link.sim.send_raw("VA\rVC\r");  // one read: VC is complete in the same buffer
    ASSERT_EQ(link.blocked.get_future().wait_for(2s), std::future_status::ready);
    link.sim.send_raw("VB\r");  // waits in the port while the reader is busy
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(link.run(relvo::serial::close_connection(link.state)).ok());
    link.release.set_value();

    ASSERT_TRUE(link.app.wait_for_event("serial://disconnected", 2s));
    std::vector<std::string> names;
    for (const auto& event : link.app.events()) {
        names.push_back(event.name + " " + event.payload);
    }
    const std::vector<std::string> expected = {"serial://line \"VA\"", "module://version \"A\"", "serial://line \"VC\"",
                                               "module://version \"C\"",
                                               "serial://disconnected " + json_text(link.sim.port_path())};
    EXPECT_EQ(names, expected);
}

TEST(SerialReaderTask, AnUnfinishedLineIsDroppedWhenTheTaskEnds) {
    QuietLink link;
    link.app.clear_events();
    link.sim.send_raw("VD\rVpart");
    ASSERT_TRUE(link.app.wait_for_event("serial://line", 2s, json_text("VD")));
    std::this_thread::sleep_for(20ms);  // "Vpart" has been read by now
    ASSERT_TRUE(link.run(relvo::serial::close_connection(link.state)).ok());
    ASSERT_TRUE(link.app.wait_for_event("serial://disconnected", 2s));
    EXPECT_EQ(link.app.payloads_of("serial://line"), std::vector<std::string>{json_text("VD")});
}

TEST(SerialReaderTask, UnplugEndsTheReaderAndEmptiesTheSlot) {
    QuietLink link;
    link.sim.vanish();
    auto disconnected = link.app.wait_for_event("serial://disconnected", 2s);
    ASSERT_TRUE(disconnected);
    EXPECT_EQ(disconnected->payload, json_text(link.sim.port_path()));
    EXPECT_EQ(link.connected_port(), std::nullopt);
    auto sent = link.run(relvo::serial::send_line(link.state, "Q"));
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(relvo::protocol::serial_error_display(sent.error()), "not connected");
}

// The first reader is still busy when its link is closed and another port is connected: the connect waits
// for that reader's end (whatever the port), which is reported first, and the newer connection is left alone.
TEST(SerialReaderTask, AStaleReaderLeavesANewerConnectionOfAnotherPortAlone) {
    QuietLink link;
    relvo::test_support::SimModule second;
    const auto stale = link.state->slot;  // read after connect answered: nothing else touches the slot
    ASSERT_TRUE(stale);
    link.block_reader_on_line(json_text("Vold"));
    link.sim.send_raw("Vold\r");
    ASSERT_EQ(link.blocked.get_future().wait_for(2s), std::future_status::ready);
    ASSERT_TRUE(link.run(relvo::serial::close_connection(link.state)).ok());
    auto connected = link.start(relvo::commands::connect(link.app.handle(), link.state, second.port_path()));
    ASSERT_TRUE(wait_until(
        [&] { return connected.wait_for(0s) == std::future_status::ready || stale->ended.waiting_count() == 1; }, 5s));
    EXPECT_EQ(connected.wait_for(0s), std::future_status::timeout) << "connect did not wait for the stale reader";
    link.release.set_value();

    ASSERT_EQ(connected.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(connected.get().ok());
    EXPECT_EQ(link.app.payloads_of("serial://disconnected"), std::vector<std::string>{json_text(link.sim.port_path())});
    EXPECT_EQ(link.connected_port(), second.port_path());
    // The newer link works: its module answers the "Q" of connect.
    EXPECT_TRUE(link.app.wait_for_event("module://identity", 2s));
}

// The slot lock is held by the test while the reader of an unplugged port ends, and the test stores another
// connection in the slot meanwhile (connect never stores one while an older reader is still ending): the
// reader leaves that connection in the slot, whatever its port name, and still reports its own end.
TEST(SerialReaderTask, AnEndingReaderEmptiesTheSlotOnlyOfItsOwnConnection) {
    struct Case {
        const char* label;
        bool same_name;
    };
    for (const Case c :
         {Case{"another connection of the same port name", true}, Case{"a connection of another port", false}}) {
        SCOPED_TRACE(c.label);
        QuietLink link;
        relvo::test_support::SimModule other;
        other.set_silent(true);
        const std::string old_port = link.sim.port_path();
        auto& slot_lock = link.state->slot_lock;
        auto slot_guard = slot_lock.try_lock();
        ASSERT_TRUE(slot_guard);
        link.sim.vanish();
        // The reader has ended its loop, closed the port and waits for the slot.
        ASSERT_TRUE(wait_until([&] { return slot_lock.waiting_count() == 1; }, 5s));

        const auto executor = link.app.runtime().executor();
        const Connection::Strand reader_strand(executor);
        const Connection::Strand write_strand(executor);
        auto opened = relvo::serial::open_module_port(other.port_path(), reader_strand, write_strand);
        ASSERT_TRUE(opened.ok()) << opened.error().detail;
        auto stream = std::move(opened).value();
        const std::string name = c.same_name ? old_port : other.port_path();
        auto newer = std::make_shared<Connection>(name, std::move(stream.write), reader_strand, write_strand);
        link.state->slot = newer;
        slot_guard.reset();

        ASSERT_TRUE(link.app.wait_for_event("serial://disconnected", 2s));
        EXPECT_EQ(link.app.payloads_of("serial://disconnected"), std::vector<std::string>{json_text(old_port)});
        EXPECT_EQ(link.connected_port(), name);
        // The newer connection is whole: with its reader started, a line reaches its module.
        relvo::serial::start_reader_task(link.app.handle(), name, std::move(stream.read), newer, link.state);
        newer.reset();
        ASSERT_TRUE(link.run(relvo::serial::send_line(link.state, ">")).ok());
        EXPECT_TRUE(other.wait_for_lines(1, 2s));
    }
}
