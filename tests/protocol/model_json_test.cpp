/*
 * Tests the JSON readers and writers for the channel model. Each type has a reader that scans JSON
 * text and reports errors with line and column, and another that reads an already parsed
 * json::Value. expect_cases feeds every input to both and compares the outcomes rendered by show.
 * The two can differ: the text reader sees keys in document order, sees duplicates and reports the
 * exact spot of a fault, while the value path sees keys in ascending order and counts surplus
 * elements. The writer tests pin compact and pretty output and check that it reads back.
 */
#include "protocol/model_json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "json/parser.hpp"

namespace relvo::protocol {
namespace {

// One input read both ways: as a whole JSON text, and parsed first; the parsed value has its own
// expectation (no position, keys in ascending order, more elements counted).
struct KindCase {
    std::string input;
    std::string from_text;   // "ok <compact form>" or the error with its position
    std::string from_value;  // "ok <compact form>", the error, or "parse: <error>" when the text is no JSON
};

// Bundles the text reader, the value reader and the compact writer for one model type, so a single
// case table can drive all three.
template <class T>
struct Readers {
    std::function<Result<T, std::string>(std::string_view)> from_text;
    std::function<Result<T, std::string>(const json::Value&)> from_value;
    std::function<void(std::string&, const T&)> write;
};

template <class T>
std::string show(const Result<T, std::string>& result, const Readers<T>& readers) {
    // An error is returned as its bare text, so an expected outcome without the `ok ` prefix
    // denotes a failure.
    if (!result) {
        return result.error();
    }
    std::string out = "ok ";
    // A successful read is written back in compact form, so expectations are normalised; for
    // example a time given as `[5,"s"]` shows as an object with `value` and `base`.
    readers.write(out, result.value());
    return out;
}

template <class T>
void expect_cases(const std::vector<KindCase>& cases, const Readers<T>& readers) {
    for (const auto& c : cases) {
        // Names the input in any failure from either reader.
        SCOPED_TRACE("input: " + c.input);
        EXPECT_EQ(show(readers.from_text(c.input), readers), c.from_text);
        // When the text is not valid JSON at all, the value reader is never called, and the
        // parser's error, with its position, is expected after `parse: `.
        const auto parsed = json::parse_value(c.input);
        const std::string value_outcome =
            parsed ? show(readers.from_value(parsed.value()), readers) : "parse: " + parsed.error();
        EXPECT_EQ(value_outcome, c.from_value);
    }
}

// A whole text of one value read by read_one: the value, then nothing but white space.
template <auto read_one>
auto whole_text(std::string_view text) {
    return json::read_document(text, read_one);
}

const Readers<Channel> CHANNEL_READERS{whole_text<read_channel>, channel_from_json_value, channel_to_json};
const Readers<Func> FUNC_READERS{whole_text<read_func>, func_from_json_value,
                                 [](std::string& out, const Func& func) { func_to_json(out, func); }};
const Readers<TimeBase> TIME_BASE_READERS{whole_text<read_time_base>, time_base_from_json_value,
                                          [](std::string& out, const TimeBase& base) { time_base_to_json(out, base); }};
const Readers<Time> TIME_READERS{whole_text<read_time>, time_from_json_value, time_to_json};
const Readers<Watchdog> WATCHDOG_READERS{whole_text<read_watchdog>, watchdog_from_json_value, watchdog_to_json};
const Readers<ChannelList> CHANNELS_READERS{whole_text<read_channels>, channels_from_json_value, channels_to_json};

// The accepted function names in the order the reader reports them; unknown-variant errors quote
// this list verbatim.
const std::string FUNC_NAMES = "`null`, `direct`, `anzug`, `abfall`, `blink`, `period`, `puls`, `puls0`, `cross`";
// The compact form that each direct-channel input must read to, whatever form its times were given
// in.
const std::string DIRECT_CHANNEL =
    R"(ok {"func":"direct","inputs":1,"t1":{"value":5,"base":"s"},"t2":{"value":0,"base":"s"},"negate":0})";

TEST(ChannelJson, ObjectForm) {
    // Column numbers point at the last character read before the fault. The duplicate `func` is
    // caught at its closing quote, column 23, and a missing `inputs` at the closing brace, column
    // 39. In the t1-300 case the text reader meets t1 first and fails on the number ending at
    // column 18, while the value reader visits `func` first and rejects `Direct`. The `[1,]`
    // inside a skipped member is an `expected value` to the text reader but a trailing comma to
    // the parser.
    expect_cases<Channel>(
        {
            {R"({"func":"blink","inputs":5,"t1":{"value":10,"base":"ms"},"t2":{"value":3,"base":"s"},"negate":4})",
             R"(ok {"func":"blink","inputs":5,"t1":{"value":10,"base":"ms"},"t2":{"value":3,"base":"s"},"negate":4})",
             R"(ok {"func":"blink","inputs":5,"t1":{"value":10,"base":"ms"},"t2":{"value":3,"base":"s"},"negate":4})"},
            // Unknown members are skipped whatever they hold; keys compare after escapes are undone.
            {R"({"comment":{"a":[1,{"b":null}],"c":"x"},"\u0066unc":"direct","inputs":1,"t1":[5,"s"],)"
             R"("t2":{"value":0,"base":"s"},"negate":0,"zz":[]})",
             DIRECT_CHANNEL, DIRECT_CHANNEL},
            {" \r\n{ \"func\" : \"direct\" , \"inputs\" : 1 , \"t1\" : [ 5 , \"s\" ] , \"t2\" : [ 0 , \"s\" ] , "
             "\"negate\" : 0 } \r\n",
             DIRECT_CHANNEL, DIRECT_CHANNEL},
            // Only a text can hold a key twice; a parsed value keeps the last.
            {R"({"func":"direct","func":"blink"})", "duplicate field `func` at line 1 column 23",
             "missing field `inputs`"},
            {R"({"func":"null","t1":[0,"s"],"negate":0})", "missing field `inputs` at line 1 column 39",
             "missing field `inputs`"},
            {R"({"Func":"direct","inputs":1,"t1":[5,"s"],"t2":[0,"s"],"negate":0})",
             "missing field `func` at line 1 column 65", "missing field `func`"},
            // A text is read in the order it stands, a parsed value in ascending key order.
            {R"({"t1":{"value":300,"base":"s"},"func":"Direct"})",
             "invalid value: integer `300`, expected u8 at line 1 column 18",
             "unknown variant `Direct`, expected one of " + FUNC_NAMES},
            {R"({"func":"direct" "inputs":1})", "expected `,` or `}` at line 1 column 18",
             "parse: expected `,` or `}` at line 1 column 18"},
            {R"({"func":"direct",})", "trailing comma at line 1 column 18",
             "parse: trailing comma at line 1 column 18"},
            {R"({"func")", "EOF while parsing an object at line 1 column 7",
             "parse: EOF while parsing an object at line 1 column 7"},
            {R"({"comment":[1,]})", "expected value at line 1 column 15", "parse: trailing comma at line 1 column 15"},
        },
        CHANNEL_READERS);
}

TEST(ChannelJson, NumericFields) {
    // A u8 field takes only an integer 0..255 written without fraction or exponent. 1.0, 1e2 and
    // even -0 are read as floating point, and so is 18446744073709551616, which is too large for a
    // 64-bit unsigned integer. The first case holds a valid `inputs` and fails only because `func`
    // is absent. 1e999 cannot be represented, so both paths fail while scanning the number. Scalar
    // errors are positioned at the value's last character, for example column 13 for `256`.
    expect_cases<Channel>(
        {
            {R"({"inputs":255})", "missing field `func` at line 1 column 14", "missing field `func`"},
            {R"({"inputs":256})", "invalid value: integer `256`, expected u8 at line 1 column 13",
             "invalid value: integer `256`, expected u8"},
            {R"({"inputs":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 12",
             "invalid value: integer `-1`, expected u8"},
            {R"({"inputs":1.5})", "invalid type: floating point `1.5`, expected u8 at line 1 column 13",
             "invalid type: floating point `1.5`, expected u8"},
            {R"({"inputs":1.0})", "invalid type: floating point `1.0`, expected u8 at line 1 column 13",
             "invalid type: floating point `1.0`, expected u8"},
            {R"({"inputs":1e2})", "invalid type: floating point `100.0`, expected u8 at line 1 column 13",
             "invalid type: floating point `100.0`, expected u8"},
            {R"({"inputs":-0})", "invalid type: floating point `-0.0`, expected u8 at line 1 column 12",
             "invalid type: floating point `-0.0`, expected u8"},
            {R"({"inputs":18446744073709551616})",
             "invalid type: floating point `18446744073709552000.0`, expected u8 at line 1 column 30",
             "invalid type: floating point `18446744073709552000.0`, expected u8"},
            {R"({"inputs":"5"})", "invalid type: string \"5\", expected u8 at line 1 column 13",
             "invalid type: string \"5\", expected u8"},
            {R"({"inputs":"a\tb"})", "invalid type: string \"a\\tb\", expected u8 at line 1 column 16",
             "invalid type: string \"a\\tb\", expected u8"},
            {R"({"inputs":null})", "invalid type: null, expected u8 at line 1 column 14",
             "invalid type: null, expected u8"},
            {R"({"inputs":false})", "invalid type: boolean `false`, expected u8 at line 1 column 15",
             "invalid type: boolean `false`, expected u8"},
            {R"({"inputs":[1]})", "invalid type: sequence, expected u8 at line 1 column 10",
             "invalid type: sequence, expected u8"},
            {R"({"inputs":{}})", "invalid type: map, expected u8 at line 1 column 10",
             "invalid type: map, expected u8"},
            {R"({"inputs":1e999})", "number out of range at line 1 column 15",
             "parse: number out of range at line 1 column 15"},
            {R"({"inputs":x})", "expected value at line 1 column 11", "parse: expected value at line 1 column 11"},
            {R"({"inputs":})", "expected value at line 1 column 11", "parse: expected value at line 1 column 11"},
        },
        CHANNEL_READERS);
}

TEST(ChannelJson, ArrayForm) {
    // The array form lists the five fields in order, and each time inside it may be either a pair
    // or an object. The text reader reads exactly five elements and then wants `]`, so a sixth
    // element is `trailing characters` at its own column, 31, while the value reader counts all
    // six. A missing element is reported at the closing bracket, column 33 in the four-element
    // case. A leading byte order mark is not skipped, and empty input fails at column 0.
    expect_cases<Channel>(
        {
            {R"(["direct", 1, [5, "s"], {"value": 0, "base": "s"}, 0])", DIRECT_CHANNEL, DIRECT_CHANNEL},
            {R"(["direct", 1, [5, "s"], [0, "s"]])",
             "invalid length 4, expected struct Channel with 5 elements at line 1 column 33",
             "invalid length 4, expected struct Channel with 5 elements"},
            {"[]", "invalid length 0, expected struct Channel with 5 elements at line 1 column 2",
             "invalid length 0, expected struct Channel with 5 elements"},
            {R"(["direct",1,[5,"s"],[0,"s"],0,9])", "trailing characters at line 1 column 31",
             "invalid length 6, expected fewer elements in array"},
            {R"(["direct",1,[5,"s"],[0,"s"],0,])", "trailing comma at line 1 column 31",
             "parse: trailing comma at line 1 column 31"},
            {R"(["direct",1,[5,"s"],[0,"s"],0 9])", "trailing characters at line 1 column 31",
             "parse: expected `,` or `]` at line 1 column 31"},
            {R"(["direct",1,[5,"s"],[0,"s"],0)", "EOF while parsing a list at line 1 column 29",
             "parse: EOF while parsing a list at line 1 column 29"},
            {R"(["direct",1 2])", "expected `,` or `]` at line 1 column 13",
             "parse: expected `,` or `]` at line 1 column 13"},
            {R"(["direct",])", "trailing comma at line 1 column 11", "parse: trailing comma at line 1 column 11"},
            {R"(["direct",1,[5,"s","x"]])", "trailing characters at line 1 column 20",
             "invalid length 3, expected fewer elements in array"},
            {R"("direct")", "invalid type: string \"direct\", expected struct Channel at line 1 column 8",
             "invalid type: string \"direct\", expected struct Channel"},
            {"7", "invalid type: integer `7`, expected struct Channel at line 1 column 1",
             "invalid type: integer `7`, expected struct Channel"},
            {"", "EOF while parsing a value at line 1 column 0", "parse: EOF while parsing a value at line 1 column 0"},
            {"\xEF\xBB\xBF[]", "expected value at line 1 column 1", "parse: expected value at line 1 column 1"},
            {R"(["direct",1,[5,"s"],[0,"s"],0] x)", "trailing characters at line 1 column 32",
             "parse: trailing characters at line 1 column 32"},
        },
        CHANNEL_READERS);
}

TEST(FuncJson, NamesAndSingleKeyObjects) {
    // A function is either its name as a string or an object with that name as its single key and
    // null as its value. The text reader accepts only a string or `{` at the start, so null,
    // numbers and arrays fail with `expected value` at column 1. For `{}` or a second key, it
    // fails where the next key would be. The value reader names the type or the key count instead.
    // Names match exactly, case and spaces included. A non-string key is a variant error to the
    // text reader but a parse error on the value path.
    expect_cases<Func>(
        {
            {R"("null")", R"(ok "null")", R"(ok "null")"},
            {R"("puls0")", R"(ok "puls0")", R"(ok "puls0")"},
            {R"({"blink":null})", R"(ok "blink")", R"(ok "blink")"},
            {R"( { "cross" : null } )", R"(ok "cross")", R"(ok "cross")"},
            {R"("Direct")", "unknown variant `Direct`, expected one of " + FUNC_NAMES + " at line 1 column 8",
             "unknown variant `Direct`, expected one of " + FUNC_NAMES},
            {R"(" direct")", "unknown variant ` direct`, expected one of " + FUNC_NAMES + " at line 1 column 9",
             "unknown variant ` direct`, expected one of " + FUNC_NAMES},
            {R"({"blnk":null})", "unknown variant `blnk`, expected one of " + FUNC_NAMES + " at line 1 column 7",
             "unknown variant `blnk`, expected one of " + FUNC_NAMES},
            {"null", "expected value at line 1 column 1", "invalid type: null, expected string or map"},
            {"4", "expected value at line 1 column 1", "invalid type: integer `4`, expected string or map"},
            {"true", "expected value at line 1 column 1", "invalid type: boolean `true`, expected string or map"},
            {R"(["blink"])", "expected value at line 1 column 1", "invalid type: sequence, expected string or map"},
            {R"({"blink":1})", "invalid type: integer `1`, expected unit at line 1 column 10",
             "invalid type: integer `1`, expected unit"},
            {R"({"blink":"x"})", "invalid type: string \"x\", expected unit at line 1 column 12",
             "invalid type: string \"x\", expected unit"},
            {"{}", "expected value at line 1 column 2", "invalid value: map, expected map with a single key"},
            {R"({"blink":null,"direct":null})", "expected value at line 1 column 13",
             "invalid value: map, expected map with a single key"},
            {R"({"blink":null)", "EOF while parsing an object at line 1 column 13",
             "parse: EOF while parsing an object at line 1 column 13"},
            {R"({"blink" null})", "expected `:` at line 1 column 10", "parse: expected `:` at line 1 column 10"},
            {R"({"blink":)", "EOF while parsing a value at line 1 column 9",
             "parse: EOF while parsing a value at line 1 column 9"},
            {"{1:null}", "invalid type: integer `1`, expected variant identifier at line 1 column 2",
             "parse: key must be a string at line 1 column 2"},
        },
        FUNC_READERS);
}

TEST(TimeJson, BothFormsAndBases) {
    // The accepted time-base names in the reader's order, quoted in its errors.
    const std::string bases = "`ms`, `s`, `min`, `h`";
    // A time can be an object with its keys in either order, or a `[value, base]` pair whose base
    // may itself be a single-key object. All of them read back to the object form with `value`
    // first.
    expect_cases<Time>(
        {
            {R"({"value":3,"base":"h"})", R"(ok {"value":3,"base":"h"})", R"(ok {"value":3,"base":"h"})"},
            {R"([255,{"min":null}])", R"(ok {"value":255,"base":"min"})", R"(ok {"value":255,"base":"min"})"},
            {R"({"base":"ms","value":0})", R"(ok {"value":0,"base":"ms"})", R"(ok {"value":0,"base":"ms"})"},
            {R"([1,"sec"])", "unknown variant `sec`, expected one of " + bases + " at line 1 column 8",
             "unknown variant `sec`, expected one of " + bases},
            {R"({"base":"s"})", "missing field `value` at line 1 column 12", "missing field `value`"},
            {"[1]", "invalid length 1, expected struct Time with 2 elements at line 1 column 3",
             "invalid length 1, expected struct Time with 2 elements"},
            {"null", "invalid type: null, expected struct Time at line 1 column 4",
             "invalid type: null, expected struct Time"},
        },
        TIME_READERS);
    // A base name must match exactly, so `S` is refused.
    expect_cases<TimeBase>({{R"("min")", R"(ok "min")", R"(ok "min")"},
                            {R"("S")", "unknown variant `S`, expected one of " + bases + " at line 1 column 3",
                             "unknown variant `S`, expected one of " + bases}},
                           TIME_BASE_READERS);
}

TEST(WatchdogJson, BothForms) {
    // Watchdog has the same two forms, and the writer always puts `timeout_tenths` before
    // `outputs`, whatever order was read.
    expect_cases<Watchdog>(
        {
            {"[30, 1]", R"(ok {"timeout_tenths":30,"outputs":1})", R"(ok {"timeout_tenths":30,"outputs":1})"},
            {R"({"outputs":255,"timeout_tenths":0})", R"(ok {"timeout_tenths":0,"outputs":255})",
             R"(ok {"timeout_tenths":0,"outputs":255})"},
            {"[30]", "invalid length 1, expected struct Watchdog with 2 elements at line 1 column 4",
             "invalid length 1, expected struct Watchdog with 2 elements"},
            {"[30,1,0]", "trailing characters at line 1 column 7",
             "invalid length 3, expected fewer elements in array"},
            {R"({"timeout_tenths":30})", "missing field `outputs` at line 1 column 21", "missing field `outputs`"},
            {"true", "invalid type: boolean `true`, expected struct Watchdog at line 1 column 4",
             "invalid type: boolean `true`, expected struct Watchdog"},
        },
        WATCHDOG_READERS);
}

// Builds an array of count identical null channels in array form, each 28 bytes, joined by
// separator. For count 7 the text is 1 + 7 × 28 + 6 + 1 = 204 bytes long, which is why the
// short-list error sits at column 204.
std::string channel_list(int count, const std::string& separator = ",") {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        text += i > 0 ? separator : "";
        text += R"(["null",0,[0,"s"],[0,"s"],0])";  // 28 bytes
    }
    return text + "]";
}

TEST(ChannelListJson, ExactlyEightChannels) {
    // The expected compact output of eight null channels, shared by both reading paths.
    std::string eight_written = "ok [";
    for (int i = 0; i < 8; ++i) {
        eight_written += i > 0 ? "," : "";
        eight_written +=
            R"({"func":"null","inputs":0,"t1":{"value":0,"base":"s"},"t2":{"value":0,"base":"s"},"negate":0})";
    }
    eight_written += "]";
    std::string nine_trailing_comma = channel_list(8);
    // Inserts a comma just before the closing bracket, leaving eight elements followed by a
    // trailing comma. The comma lands at column 233, and the error is reported at the `]` in
    // column 234.
    nine_trailing_comma.insert(nine_trailing_comma.size() - 1, ",");
    // The list must have exactly eight entries. With nine, the text reader stops after the eighth,
    // at column 1 + 8 × 28 + 8 + 1 = 234 where the ninth begins, whereas the value reader counts
    // all nine. Errors inside an element name the element type, not the list.
    expect_cases<ChannelList>(
        {
            {channel_list(8), eight_written, eight_written},
            {channel_list(8, " ,\n "), eight_written, eight_written},
            {channel_list(7), "invalid length 7, expected an array of length 8 at line 1 column 204",
             "invalid length 7, expected an array of length 8"},
            {"[]", "invalid length 0, expected an array of length 8 at line 1 column 2",
             "invalid length 0, expected an array of length 8"},
            {channel_list(9), "trailing characters at line 1 column 234",
             "invalid length 9, expected fewer elements in array"},
            {nine_trailing_comma, "trailing comma at line 1 column 234", "parse: trailing comma at line 1 column 234"},
            {"null", "invalid type: null, expected an array of length 8 at line 1 column 4",
             "invalid type: null, expected an array of length 8"},
            {R"({"0":[]})", "invalid type: map, expected an array of length 8 at line 1 column 0",
             "invalid type: map, expected an array of length 8"},
            {"[5]", "invalid type: integer `5`, expected struct Channel at line 1 column 2",
             "invalid type: integer `5`, expected struct Channel"},
            {R"([["null",0,[0,"s"],[0,"s"],0],"x"])",
             "invalid type: string \"x\", expected struct Channel at line 1 column 33",
             "invalid type: string \"x\", expected struct Channel"},
        },
        CHANNELS_READERS);
}

// Gives each slot a different function, input mask and t1 value, so a reader that reorders, drops
// or reuses entries fails.
TEST(ChannelListJson, ReadsEachChannelInPlace) {
    std::string text = "[";
    for (int i = 0; i < 8; ++i) {
        text += i > 0 ? "," : "";
        // For i = 0..7 the function is i + 1, covering the values 1 to 8; inputs is the single bit
        // 1 << i, and t1 is i minutes. For example, slot 3 must read as function 4 with inputs 8
        // and t1 of 3 min.
        text += R"({"func":")" + std::string(func_json_name(static_cast<Func>(i + 1))) + R"(","inputs":)" +
                std::to_string(1 << i) + R"(,"t1":[)" + std::to_string(i) + R"(,"min"],"t2":[0,"h"],"negate":0})";
    }
    text += "]";
    const auto channels = whole_text<read_channels>(text);
    ASSERT_TRUE(channels) << channels.error();
    for (int i = 0; i < 8; ++i) {
        const auto& channel = channels.value()[static_cast<std::size_t>(i)];
        EXPECT_EQ(channel.func, static_cast<Func>(i + 1));
        EXPECT_EQ(channel.inputs, 1 << i);
        EXPECT_EQ(channel.t1, (Time{static_cast<std::uint8_t>(i), TimeBase::Min}));
    }
}

TEST(ModelJsonWriters, CompactForms) {
    std::string out;
    watchdog_to_json(out, Watchdog{0, 0});
    EXPECT_EQ(out, R"({"timeout_tenths":0,"outputs":0})");
    out.clear();
    channel_to_json(out, Channel{Func::Blink, 5, {10, TimeBase::Ms}, {3, TimeBase::S}, 4});
    EXPECT_EQ(out,
              R"({"func":"blink","inputs":5,"t1":{"value":10,"base":"ms"},"t2":{"value":3,"base":"s"},"negate":4})");
    // Writers append to out rather than replacing it, as the leading `x` shows.
    out = "x";
    time_to_json(out, Time{255, TimeBase::H});
    EXPECT_EQ(out, R"(x{"value":255,"base":"h"})");
}

TEST(ModelJsonWriters, PrettyForms) {
    std::string out;
    // The last argument is the nesting level. Members are indented (level + 1) × 2 spaces, the
    // closing brace level × 2, and the opening brace gets no indent of its own; at level 2 that
    // gives 6 and 4 spaces.
    time_to_pretty_json(out, Time{3, TimeBase::H}, 0);
    EXPECT_EQ(out, "{\n  \"value\": 3,\n  \"base\": \"h\"\n}");

    out.clear();
    channel_to_pretty_json(out, Channel{Func::Period, 3, {1, TimeBase::S}, {2, TimeBase::Min}, 1}, 2);
    EXPECT_EQ(out,
              "{\n"
              "      \"func\": \"period\",\n"
              "      \"inputs\": 3,\n"
              "      \"t1\": {\n"
              "        \"value\": 1,\n"
              "        \"base\": \"s\"\n"
              "      },\n"
              "      \"t2\": {\n"
              "        \"value\": 2,\n"
              "        \"base\": \"min\"\n"
              "      },\n"
              "      \"negate\": 1\n"
              "    }");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 12);  // 13 lines

    out.clear();
    watchdog_to_pretty_json(out, Watchdog{30, 129}, 1);
    EXPECT_EQ(out, "{\n    \"timeout_tenths\": 30,\n    \"outputs\": 129\n  }");
}

// Covers every function and base. Each t1 base is paired with its mirror TIME_BASE_MAX - base for
// t2, so both ends of the range appear in both times, and inputs and the t1 value are derived from
// func so each channel differs.
TEST(ModelJsonWriters, EveryFunctionAndBaseReadsBackFromEveryForm) {
    for (std::uint8_t func = 0; func <= FUNC_MAX; ++func) {
        for (std::uint8_t base = 0; base <= TIME_BASE_MAX; ++base) {
            const Channel channel{static_cast<Func>(func),
                                  static_cast<std::uint8_t>(0xA5 ^ func),
                                  {static_cast<std::uint8_t>(func * 31), static_cast<TimeBase>(base)},
                                  {255, static_cast<TimeBase>(TIME_BASE_MAX - base)},
                                  static_cast<std::uint8_t>(base)};
            std::string compact;
            channel_to_json(compact, channel);
            std::string pretty;
            channel_to_pretty_json(pretty, channel, 3);
            SCOPED_TRACE(compact);
            // Both the compact and the pretty text go through the text reader; the value reader
            // gets the compact text after it has been parsed.
            EXPECT_EQ(whole_text<read_channel>(compact).value(), channel);
            EXPECT_EQ(whole_text<read_channel>(pretty).value(), channel);
            EXPECT_EQ(channel_from_json_value(json::parse_value(compact).value()).value(), channel);
        }
    }
}

}  // namespace
}  // namespace relvo::protocol
