/*
 * Tests writing and reading StoredConfig as JSON. The pretty form must match a golden file byte
 * for byte; there is also a compact one-line form and two readers, one from text and one from a
 * parsed json value. Both readers accept an object with version, module_name, eight channels and
 * watchdog, or a four-element array in that order. The text reader's errors carry line and column,
 * the value reader's do not. The helpers turn each outcome into one string, so success and failure
 * compare alike.
 */
#include "protocol/stored_config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "json/parser.hpp"
#include "protocol/model_json.hpp"

namespace relvo::protocol {
namespace {

// The configuration whose pretty form is the golden fixture: all eight channels null, with both
// times 0 s.
StoredConfig default_config() {
    StoredConfig config;
    config.version = 1;
    config.module_name = "Default";
    for (auto& channel : config.channels) {
        channel = Channel{Func::Null, 0, {0, TimeBase::S}, {0, TimeBase::S}, 0};
    }
    config.watchdog = Watchdog{0, 0};
    return config;
}

// Channel i gets function i+1, so channels 0 to 7 run from Direct to Cross. It also gets input bit
// 1<<i, t1 value i*36 (0 to 252) and opposite bases in t1 and t2, so every field differs between
// channels. The name mixes escaped characters, a control byte and multibyte UTF-8.
StoredConfig varied_config() {
    StoredConfig config;
    config.version = 7;
    config.module_name = "Halle \"3\" \\ Nord\t\xC3\xBC\x01 \xF0\x9F\x98\x80";
    for (std::size_t i = 0; i < CHANNEL_COUNT; ++i) {
        const auto n = static_cast<std::uint8_t>(i);
        config.channels[i] = Channel{static_cast<Func>(i + 1),
                                     static_cast<std::uint8_t>(1u << i),
                                     {static_cast<std::uint8_t>(n * 36), static_cast<TimeBase>(i % 4)},
                                     {255, static_cast<TimeBase>(3 - i % 4)},
                                     static_cast<std::uint8_t>(0xFF - n)};
    }
    config.watchdog = Watchdog{250, 0x81};
    return config;
}

// Serialises the eight default channels on their own, for building the array form by hand.
std::string default_channels_json() {
    std::string out;
    channels_to_json(out, default_config().channels);
    return out;
}

std::string read_fixture(const char* name) {
    // The fixture is found next to this source file, so the working directory does not matter.
    const auto path = std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
    std::ifstream file(path, std::ios::binary);
    // An unreadable file fails the test and yields an empty string.
    EXPECT_TRUE(file) << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Success becomes "ok " plus the compact JSON and failure becomes the error text, so one string
// comparison checks either outcome.
std::string outcome(const Result<StoredConfig, std::string>& result) {
    return result ? "ok " + stored_config_to_json(result.value()) : result.error();
}

std::string from_text(std::string_view text) {
    return outcome(stored_config_from_json_text(text));
}

// A parse failure gets the "parse: " prefix so it cannot be mistaken for a reader failure.
std::string from_value_text(std::string_view text) {
    auto parsed = json::parse_value(text);
    return parsed ? outcome(stored_config_from_json_value(parsed.value())) : "parse: " + parsed.error();
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(StoredConfigFile, DefaultConfigMatchesTheGoldenFileByteForByte) {
    const std::string golden = read_fixture("default_config.json");
    const std::string written = stored_config_to_pretty_json(default_config());
    EXPECT_EQ(written, golden);
    EXPECT_EQ(written.size(), 1713u);
    // The 113 newlines come with no newline after the closing brace, as the next check confirms.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 113);  // 114 lines
    EXPECT_EQ(written.back(), '}');
    EXPECT_EQ(written.find(" \n"), std::string::npos);  // no trailing white space
    // Reading the golden text gives back exactly the default configuration.
    EXPECT_EQ(from_text(golden), "ok " + stored_config_to_json(default_config()));
}

// The line count does not depend on the values, so varied names and numbers still give 114 lines.
TEST(StoredConfigFile, EveryConfigurationHas114Lines) {
    const std::string written = stored_config_to_pretty_json(varied_config());
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 113);
    EXPECT_NE(written.find("  \"version\": 7,\n  \"module_name\": "), std::string::npos);
}

// Only the last channel and the watchdog change, so the expected text is seven null channels
// followed by the changed one.
TEST(StoredConfigCompact, OneLineInFieldOrder) {
    StoredConfig config = default_config();
    config.channels[7] = Channel{Func::Blink, 5, {10, TimeBase::Ms}, {3, TimeBase::S}, 4};
    config.watchdog = Watchdog{30, 1};
    const std::string null_channel =
        R"({"func":"null","inputs":0,"t1":{"value":0,"base":"s"},"t2":{"value":0,"base":"s"},"negate":0},)";
    std::string expected = R"({"version":1,"module_name":"Default","channels":[)";
    for (int i = 0; i < 7; ++i) {
        expected += null_channel;
    }
    expected += R"({"func":"blink","inputs":5,"t1":{"value":10,"base":"ms"},"t2":{"value":3,"base":"s"},"negate":4}],)"
                R"("watchdog":{"timeout_tenths":30,"outputs":1}})";
    EXPECT_EQ(stored_config_to_json(config), expected);
}

// The pretty writer escapes the quote, backslash and tab, but writes the UTF-8 bytes of ü
// unescaped.
TEST(StoredConfigText, ModuleNameEscapesAndReadsBackUnchanged) {
    StoredConfig config = default_config();
    config.module_name = "a\"b\\c\td\xC3\xBC";
    const std::string pretty = stored_config_to_pretty_json(config);
    EXPECT_NE(pretty.find(R"("module_name": "a\"b\\c\td)"
                          "\xC3\xBC\","),
              std::string::npos);
    EXPECT_EQ(stored_config_from_json_text(pretty).value(), config);
}

// Both configurations go through both writers and back through both readers, and each time must
// come out equal.
TEST(StoredConfigRoundTrip, EveryWriterReadsBackByEveryReader) {
    for (const auto& config : {default_config(), varied_config()}) {
        const std::string pretty = stored_config_to_pretty_json(config);
        const std::string compact = stored_config_to_json(config);
        EXPECT_EQ(stored_config_from_json_text(pretty).value(), config);
        EXPECT_EQ(stored_config_from_json_text(compact).value(), config);
        EXPECT_EQ(stored_config_from_json_value(json::parse_value(compact).value()).value(), config);
    }
}

// Each case gives raw file bytes and the expected outcome string.
TEST(StoredConfigBytes, FileEdgeCases) {
    const std::string golden = read_fixture("default_config.json");
    const std::string ok_default = "ok " + stored_config_to_json(default_config());
    std::string crlf;
    // Each LF in the golden text becomes CR LF, which the reader must accept as white space.
    for (const char c : golden) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    // Builds a ninth channel in the file's own pretty indentation, to insert before the closing
    // bracket.
    std::string ninth_channel = ",\n    ";
    channel_to_pretty_json(ninth_channel, Channel{}, 2);
    struct Case {
        std::string name;
        std::string bytes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
        {"white space only", " \n\t\r\n ", "EOF while parsing a value at line 3 column 1"},
        {"byte-order mark", "\xEF\xBB\xBF" + golden, "expected value at line 1 column 1"},
        {"CRLF line ends", crlf, ok_default},
        {"white space after the end", " \r\n" + golden + "\n\n\t \r\n", ok_default},
        {"a character after the end", golden + "\n\t x", "trailing characters at line 115 column 3"},
        {"a second object", golden + "{}", "trailing characters at line 114 column 2"},
        {"version 7", replaced(golden, "\"version\": 1", "\"version\": 7"),
         replaced(ok_default, "\"version\":1", "\"version\":7")},
        {"version 256", replaced(golden, "\"version\": 1", "\"version\": 256"),
         "invalid value: integer `256`, expected u8 at line 2 column 16"},
        {"extra member",
         replaced(golden, "{\n  \"version\"", "{\n  \"comment\": {\"by\": [\"me\", null]},\n  \"version\""),
         ok_default},
        {"nine channels", replaced(golden, "\n  ],", ninth_channel + "\n  ],"),
         "trailing characters at line 109 column 5"},
        {"nine channels, last comma", replaced(golden, "\n  ],", ",\n  ],"), "trailing comma at line 109 column 3"},
        {"no watchdog", replaced(golden, golden.substr(golden.find("],\n  \"watchdog\"")), "]\n}"),
         "missing field `watchdog` at line 110 column 1"},
        {"neither version nor watchdog",
         replaced(replaced(golden, "\"version\": 1,\n  ", ""), golden.substr(golden.find("],\n  \"watchdog\"")),
                  "]\n}"),
         "missing field `version` at line 109 column 1"},
        {"a channel list too short", R"({"module_name":"A","channels":[]})",
         "invalid length 0, expected an array of length 8 at line 1 column 32"},
        {"names the first missing field", R"({"module_name":"A"})", "missing field `version` at line 1 column 19"},
        {"module name not a string", replaced(golden, "\"Default\"", "5"),
         "invalid type: integer `5`, expected a string at line 3 column 18"},
        {"module name not UTF-8", replaced(golden, "\"Default\"", "\"Def\xE4ult\""),
         "invalid unicode code point at line 3 column 26"},
        {"key given twice", replaced(golden, "\"version\": 1,", "\"version\": 1, \"version\": 1,"),
         "duplicate field `version` at line 2 column 25"},
        {"array form", "[1, \"A\", " + default_channels_json() + ", [0, 0]]", replaced(ok_default, "Default", "A")},
        {"array form, too short", R"([1, "A"])",
         "invalid length 2, expected struct StoredConfig with 4 elements at line 1 column 8"},
        {"array form, five elements", R"([1, "A", [], 0, 0])",
         "invalid length 0, expected an array of length 8 at line 1 column 11"},
        {"not a record", R"("config")",
         "invalid type: string \"config\", expected struct StoredConfig at line 1 column 8"},
        {"deep nesting", std::string(100'000, '['), "invalid type: sequence, expected u8 at line 1 column 1"},
        {"deep nesting in a skipped member", "{\"x\":" + std::string(100'000, '['),
         "EOF while parsing a list at line 1 column 100005"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(from_text(c.bytes), c.expected) << c.name;
    }
}

// The value reader sees members in ascending key order and gives no position. It reports a ninth
// channel as too many elements, where the text reader sees trailing characters.
TEST(StoredConfigValue, ArgumentEdgeCases) {
    const std::string compact = stored_config_to_json(default_config());
    struct Case {
        std::string name;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"compact form", compact, "ok " + compact},
        {"array form", "[1, \"A\", " + default_channels_json() + ", [0, 0]]",
         "ok " + replaced(compact, "Default", "A")},
        {"nine channels", replaced(compact, "]", R"(,["null",0,[0,"s"],[0,"s"],0]])"),
         "invalid length 9, expected fewer elements in array"},
        {"seven channels",
         replaced(compact,
                  R"({"func":"null","inputs":0,"t1":{"value":0,"base":"s"},"t2":{"value":0,"base":"s"},"negate":0},)",
                  ""),
         "invalid length 7, expected an array of length 8"},
        {"module name 5", replaced(compact, "\"Default\"", "5"), "invalid type: integer `5`, expected a string"},
        // Members in ascending key order: "channels" is read before "module_name" and "version".
        {"first failing key in byte order", R"({"version":300,"module_name":5,"channels":null})",
         "invalid type: null, expected an array of length 8"},
        {"missing fields", R"({"channels":[],"zzz":1})", "invalid length 0, expected an array of length 8"},
        {"missing version first", R"({"comment":1})", "missing field `version`"},
        {"array form with five", R"([1,"A",[],[0,0],0])", "invalid length 0, expected an array of length 8"},
        {"not a record", "true", "invalid type: boolean `true`, expected struct StoredConfig"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(from_value_text(c.text), c.expected) << c.name;
    }
}

// A fifth element passes once the four fields are read. The value reader then counts all five
// elements, while the text reader reports the fifth as trailing.
TEST(StoredConfigValue, FiveElementArrayIsTooLongOnceTheFourFieldsRead) {
    const std::string eight = default_channels_json();
    EXPECT_EQ(from_value_text("[1,\"A\"," + eight + ",[0,0],0]"), "invalid length 5, expected fewer elements in array");
    // Worked column: "[1,"A"," is 7 characters, then come the channels, then ",[0,0]," adds 7
    // more, so the fifth element starts at 7 + size + 8.
    EXPECT_EQ(from_text("[1,\"A\"," + eight + ",[0,0],0]"),
              "trailing characters at line 1 column " + std::to_string(7 + eight.size() + 8));
}

}  // namespace
}  // namespace relvo::protocol
