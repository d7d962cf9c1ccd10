/*
 * Tests the readers that take one named argument from a command's JSON arguments and turn it into
 * a protocol type. Every error reads "invalid args `KEY` for command `COMMAND`: " followed by the
 * inner reason, with the command name coming from the caller. The args helper parses test text
 * into a json::Value, and outcome reduces a result to "ok" or its error text, so cases can be
 * written as tables.
 */
#include "protocol/arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/parser.hpp"
#include "protocol/model_json.hpp"

namespace relvo::protocol {
namespace {

// A text that does not parse fails the test but still yields a default Value, so the reader runs
// anyway and the case also fails on its expected text.
json::Value args(std::string_view text) {
    auto parsed = json::parse_value(text);
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed ? std::move(parsed).value() : json::Value();
}

// channels_to_json of a default ChannelList gives eight valid default channels. The cases below
// edit that text to make bad inputs.
std::string eight_channels() {
    std::string out;
    channels_to_json(out, ChannelList{});
    return out;
}

struct Case {
    std::string args;
    std::string expected;  // "ok" or the rejection text
};

template <class T>
std::string outcome(const Result<T, std::string>& result) {
    return result ? "ok" : result.error();
}

// Key lookup is case-sensitive, so "Watchdog" misses. Top-level arrays and null are treated as
// having no keys, and they get the missing-key message rather than a type error.
TEST(ArgumentReaders, MissingKeysAndNonObjects) {
    const std::vector<Case> cases = {
        {"{}",
         "invalid args `watchdog` for command `write_watchdog`: command write_watchdog missing required key watchdog"},
        {R"({"Watchdog":[1,2]})",
         "invalid args `watchdog` for command `write_watchdog`: command write_watchdog missing required key watchdog"},
        {"[[1,2]]",
         "invalid args `watchdog` for command `write_watchdog`: command write_watchdog missing required key watchdog"},
        {"null",
         "invalid args `watchdog` for command `write_watchdog`: command write_watchdog missing required key watchdog"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(read_watchdog_argument(args(c.args), "write_watchdog")), c.expected) << c.args;
    }
    EXPECT_EQ(outcome(read_config_argument(args("{}"), "save_config")),
              "invalid args `config` for command `save_config`: command save_config missing required key config");
}

TEST(ArgumentReaders, StringArguments) {
    const auto read = [](std::string_view text) { return read_string_argument(args(text), "connect", "port"); };
    // Extra keys are ignored, and an empty string is accepted.
    EXPECT_EQ(read(R"({"port":"/dev/ttyUSB0","other":1})").value(), "/dev/ttyUSB0");
    EXPECT_EQ(read(R"({"port":""})").value(), "");
    EXPECT_EQ(outcome(read(R"({"port":5})")),
              "invalid args `port` for command `connect`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(outcome(read(R"({"port":null})")),
              "invalid args `port` for command `connect`: invalid type: null, expected a string");
    // The key asked for decides the outcome: "port" is present but "name" is not, and the message
    // names the command passed in.
    EXPECT_EQ(outcome(read_string_argument(args(R"({"port":"x"})"), "save_config", "name")),
              "invalid args `name` for command `save_config`: command save_config missing required key name");
}

TEST(ArgumentReaders, Channels) {
    const std::string prefix = "invalid args `channels` for command `write_channels`: ";
    // Despite its name, this array holds one channel, so the error reports length 1.
    const std::string seven = R"([{"func":"null","inputs":0,"t1":[0,"s"],"t2":[0,"s"],"negate":0}])";
    std::string with_big_time = eight_channels();
    // This replaces the first `"value":0` (9 characters), which is the first time value in the
    // text. 256 is one past the largest u8, and 2.5 is not an integer at all.
    with_big_time.replace(with_big_time.find("\"value\":0"), 9, "\"value\":256");
    std::string with_fraction = eight_channels();
    with_fraction.replace(with_fraction.find("\"value\":0"), 9, "\"value\":2.5");
    std::string nine = eight_channels();
    // Inserted before the closing bracket, this adds a ninth channel in array form. Too many
    // elements get the "fewer elements" wording, not the length-8 wording used for too few.
    nine.insert(nine.size() - 1, R"(,["null",0,[0,"s"],[0,"s"],0])");
    const std::vector<Case> cases = {
        {R"({"channels":)" + eight_channels() + "}", "ok"},
        {R"({"channels":null})", prefix + "invalid type: null, expected an array of length 8"},
        {R"({"channels":{}})", prefix + "invalid type: map, expected an array of length 8"},
        {R"({"channels":)" + seven + "}", prefix + "invalid length 1, expected an array of length 8"},
        {R"({"channels":)" + nine + "}", prefix + "invalid length 9, expected fewer elements in array"},
        {R"({"channels":)" + with_big_time + "}", prefix + "invalid value: integer `256`, expected u8"},
        {R"({"channels":)" + with_fraction + "}", prefix + "invalid type: floating point `2.5`, expected u8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(read_channels_argument(args(c.args), "write_channels")), c.expected) << c.args;
    }
    // An empty array fails like any other wrong length, and the command name in the message
    // follows the caller.
    EXPECT_EQ(outcome(read_channels_argument(args(R"({"channels":[]})"), "find_matching_configs")),
              "invalid args `channels` for command `find_matching_configs`: invalid length 0, expected an array of "
              "length 8");
}

TEST(ArgumentReaders, Watchdog) {
    const std::string prefix = "invalid args `watchdog` for command `write_watchdog`: ";
    // A watchdog may be a two-element array or an object with both fields; [30,1] reads as timeout
    // 30 and outputs 1, as the check below shows.
    const std::vector<Case> cases = {
        {R"({"watchdog":[30,1]})", "ok"},
        {R"({"watchdog":{"timeout_tenths":30,"outputs":1}})", "ok"},
        {R"({"watchdog":[30]})", prefix + "invalid length 1, expected struct Watchdog with 2 elements"},
        {R"({"watchdog":[30,1,0]})", prefix + "invalid length 3, expected fewer elements in array"},
        {R"({"watchdog":"30"})", prefix + "invalid type: string \"30\", expected struct Watchdog"},
        {R"({"watchdog":{"outputs":1}})", prefix + "missing field `timeout_tenths`"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(read_watchdog_argument(args(c.args), "write_watchdog")), c.expected) << c.args;
    }
    EXPECT_EQ(read_watchdog_argument(args(R"({"watchdog":[30,1]})"), "write_watchdog").value(), (Watchdog{30, 1}));
}

TEST(ArgumentReaders, DirtyFlags) {
    const std::string prefix = "invalid args `dirty` for command `write_channels`: ";
    // Each element must be a boolean: 1 and "false" are rejected. In [true,"false"] the bad second
    // element is reported before the short length is.
    const std::vector<Case> cases = {
        {R"({"dirty":[true,false,false,false,false,false,false,true]})", "ok"},
        {R"({"dirty":null})", prefix + "invalid type: null, expected an array of length 8"},
        {R"({"dirty":[true,true,true,true,true,true,true]})",
         prefix + "invalid length 7, expected an array of length 8"},
        {R"({"dirty":[true,true,true,true,true,true,true,true,true]})",
         prefix + "invalid length 9, expected fewer elements in array"},
        {R"({"dirty":[true,1,true,true,true,true,true,true]})",
         prefix + "invalid type: integer `1`, expected a boolean"},
        {R"({"dirty":[true,"false"]})", prefix + "invalid type: string \"false\", expected a boolean"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(read_dirty_argument(args(c.args), "write_channels")), c.expected) << c.args;
    }
    const auto flags =
        read_dirty_argument(args(R"({"dirty":[true,false,false,false,false,false,false,true]})"), "write_channels");
    EXPECT_EQ(flags.value(), (std::array<bool, 8>{true, false, false, false, false, false, false, true}));
}

TEST(ArgumentReaders, Config) {
    const std::string prefix = "invalid args `config` for command `save_config`: ";
    std::string compact = R"({"version":1,"module_name":"A","channels":)" + eight_channels() +
                          R"(,"watchdog":{"timeout_tenths":0,"outputs":0}})";
    // Keys beside config, such as name, are ignored.
    const auto read = read_config_argument(args(R"({"name":"x","config":)" + compact + "}"), "save_config");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->module_name, "A");
    std::string bad_name = compact;
    // Replacing the 3 characters "A", quotes included, with 5 makes module_name an integer. The
    // error gives only the inner reason, without the field's name.
    bad_name.replace(bad_name.find("\"A\""), 3, "5");
    EXPECT_EQ(outcome(read_config_argument(args(R"({"config":)" + bad_name + "}"), "save_config")),
              prefix + "invalid type: integer `5`, expected a string");
    // A config given as a string is not parsed a second time; it is a type error that names struct
    // StoredConfig.
    EXPECT_EQ(outcome(read_config_argument(args(R"({"config":"{}"})"), "save_config")),
              prefix + "invalid type: string \"{}\", expected struct StoredConfig");
}

}  // namespace
}  // namespace relvo::protocol
