#include "serial/module_events.hpp"

#include <gtest/gtest.h>

#include "support/recording_app.hpp"

using relvo::test_support::RecordedEvent;
using relvo::test_support::RecordingApp;

namespace {

// One input line and the full ordered list of events it must produce; an empty list means the line
// is ignored.
struct LineCase {
    std::string line;  // Latin-1: one char per received byte
    std::vector<RecordedEvent> expected;
};

}  // namespace

TEST(HandleModuleLine, EmitsTheEventOfEachKindOfLine) {
    const std::vector<LineCase> cases = {
        {"IBA", {{"module://inputs", "33"}}},
        {"OOO", {{"module://outputs", "255"}}},
        {">", {{"module://alive", "null"}}},
        {">1234", {{"module://alive", "null"}}},
        {"VFW 2.1", {{"module://version", R"("FW 2.1")"}}},
        {"V", {{"module://version", R"("")"}}},
        {"NHalle \"3\"", {{"module://name", R"("Halle \"3\"")"}}},
        {"N\xE9t\xE9", {{"module://name", "\"\xC3\xA9t\xC3\xA9\""}}},             // not UTF-8: each byte Latin-1
        {"NK\xC3\xBChlraum", {{"module://name", "\"K\u00fchlraum\""}}},           // UTF-8, as the host wrote it
        {"VK\xC3\xBChlraum", {{"module://version", "\"K\u00c3\u00bchlraum\""}}},  // other texts stay Latin-1
        {"S@A@B@C@D@E@F@G@H", {{"module://serial", "[7,6,5,4,3,2]"}}},
        {"DCBHA", {{"module://watchdog", R"({"timeout_tenths":50,"outputs":129})"}}},
        {"DCB", {{"module://watchdog", R"({"timeout_tenths":50,"outputs":0})"}}},
        {"Z0@B@C@O@A@@@@@@@@",
         {{"module://channel",
           R"({"index":0,"channel":{"func":"anzug","inputs":3,"t1":{"value":15,"base":"s"},"t2":{"value":0,"base":"ms"},"negate":0}})"}}},
        {"UAM8",
         {{"module://identity",
           R"({"model":"M8","suffix":"A","connector":"8","firmware":"","serial":[0,0,0,0,0,0],"name":""})"}}},
        {"I@", {{"module://parse-error", R"("hex decode failed: expected an even number of hex characters, got 1")"}}},
        {"I", {{"module://parse-error", R"("malformed I response: expected 1 byte, got 0")"}}},
        {"Z8@@@@@@@@@@@@@@@@", {{"module://parse-error", R"("malformed Z response: invalid channel index '8'")"}}},
        {"\xE9", {{"module://parse-error", "\"unknown response opcode '\xC3\xA9'\""}}},
        {"\x85", {{"module://parse-error", R"("unknown response opcode '\\u{85}'")"}}},
        {"Q", {}},
        {"X", {}},
        {"?", {}},
        {" leading space", {}},
    };
    for (const auto& c : cases) {
        // A new app per case, so events from one line never appear in the next case's list.
        RecordingApp app(1);
        relvo::serial::handle_module_line(app, c.line);
        EXPECT_EQ(app.events(), c.expected) << "line: " << c.line;
    }
}

// Version, serial and name lines come before the identity line, yet the identity payload must
// still show empty firmware, a zeroed serial and an empty name: nothing from earlier lines is
// carried into it.
TEST(HandleModuleLine, AnIdentityLineNeverCarriesEarlierVersionSerialOrName) {
    RecordingApp app(1);
    for (const char* line : {"V2.07", "S@A@B@C@D@E@F@G@H", "NHalle", "UBE8R"}) {
        relvo::serial::handle_module_line(app, line);
    }
    const auto identity = app.payloads_of("module://identity");
    ASSERT_EQ(identity.size(), 1u);
    EXPECT_EQ(identity[0],
              R"({"model":"E8R","suffix":"B","connector":"8","firmware":"","serial":[0,0,0,0,0,0],"name":""})");
}

TEST(WriteProgressToJson, WritesEachKind) {
    const std::vector<std::pair<relvo::serial::WriteProgress, std::string>> cases = {
        {relvo::serial::WriteProgressWriting{3}, R"({"kind":"writing","index":3})"},
        {relvo::serial::WriteProgressRebooting{}, R"({"kind":"rebooting"})"},
        {relvo::serial::WriteProgressDone{}, R"({"kind":"done"})"},
    };
    for (const auto& [progress, expected] : cases) {
        std::string out;
        // Each case writes into a fresh empty string, so the comparison sees only that case's
        // JSON.
        relvo::serial::write_progress_to_json(out, progress);
        EXPECT_EQ(out, expected);
    }
}

TEST(ChannelEventToJson, WritesIndexThenChannel) {
    // Every field gets a non-default or extreme value, so the expected JSON shows each one is
    // written: inputs 0xFF as 255, negate 0x80 as 128, and time bases h and min.
    relvo::protocol::Channel channel;
    channel.func = relvo::protocol::Func::Cross;
    channel.inputs = 0xFF;
    channel.t1 = {255, relvo::protocol::TimeBase::H};
    channel.t2 = {1, relvo::protocol::TimeBase::Min};
    channel.negate = 0x80;
    std::string out;
    // The index, 7, must be written before the channel object.
    relvo::serial::channel_event_to_json(out, {7, channel});
    EXPECT_EQ(
        out,
        R"({"index":7,"channel":{"func":"cross","inputs":255,"t1":{"value":255,"base":"h"},"t2":{"value":1,"base":"min"},"negate":128}})");
}
