/*
 * Exercises parse_value on whole texts: syntax errors with their line and column, string escapes
 * and raw UTF-8, numbers and the kind each becomes, objects with duplicate keys, and the nesting
 * limit. Most cases go through outcome, which turns either result into one string, so each case is
 * a single comparison. The compact form of an accepted value comes from the writer.
 */
#include "json/parser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "json/writer.hpp"

namespace relvo::json {
namespace {

// A success prints as "ok " plus the writer's compact form, so each case also pins how the value
// is written back. For example, "1e2" comes back as "ok 100.0".
std::string outcome(std::string_view text) {
    auto parsed = parse_value(text);
    return parsed ? "ok " + to_compact(*parsed) : parsed.error();
}

struct Case {
    std::string input;
    std::string expected;  // "ok " + compact form, or the error text
};

TEST(ParseValue, SyntaxErrorsCarryTheirPosition) {
    const std::vector<Case> cases = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {" \t\r\n", "EOF while parsing a value at line 2 column 0"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[,1]", "expected value at line 1 column 2"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{,}", "key must be a string at line 1 column 2"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"trux", "expected ident at line 1 column 4"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"1 2", "trailing characters at line 1 column 3"},
        {"{}\n\n  x", "trailing characters at line 3 column 3"},
        {"[1,\n2,\n]", "trailing comma at line 3 column 1"},
        {"\x0c 1", "expected value at line 1 column 1"},  // form feed is no white space
        {"@", "expected value at line 1 column 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(ParseValue, Strings) {
    const std::vector<Case> cases = {
        {R"("a\"\\\/\b\f\n\r\tz")", R"(ok "a\"\\/\b\f\n\r\tz")"},
        {R"("\u0041\u00e9\u20AC")", "ok \"A\xC3\xA9\xE2\x82\xAC\""},
        {R"("\uD83D\uDE00")", "ok \"\xF0\x9F\x98\x80\""},
        {R"("\u0000")", R"(ok "\u0000")"},
        {"\"\xC3\xBC\"", "ok \"\xC3\xBC\""},
        {"\"\x7F\"", "ok \"\x7F\""},
        {R"("\x")", "invalid escape at line 1 column 3"},
        {R"("\u12G4")", "invalid escape at line 1 column 7"},
        {R"("\u12")", "EOF while parsing a string at line 1 column 6"},
        {R"("\)", "EOF while parsing a string at line 1 column 2"},
        {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
        {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
        {R"("\uD800\uD800")", "lone leading surrogate in hex escape at line 1 column 13"},
        {R"("\uD800")", "unexpected end of hex escape at line 1 column 8"},
        {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
        {R"("\uD800)", "EOF while parsing a string at line 1 column 7"},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\x1F\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
        {"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
        {"\"\xC3\"", "invalid unicode code point at line 1 column 3"},
        {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 4"},          // overlong "/"
        {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 5"},      // encoded surrogate
        {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 6"},  // past U+10FFFF
        {"\"\xC3\\u0041\"", "invalid unicode code point at line 1 column 9"},       // lead byte cut by an escape
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(ParseValue, Numbers) {
    // Any fraction or exponent makes a float, written with a fraction. Too small a value rounds to
    // 0.0, while too large a one is out of range at its last digit. A number cut short by the end
    // of the text is an EOF error. A number cut short by another character is an invalid number at
    // that character, as "[1.]" at column 4 shows.
    const std::vector<Case> cases = {
        {"0", "ok 0"},
        {"-1", "ok -1"},
        {"255", "ok 255"},
        {"18446744073709551615", "ok 18446744073709551615"},
        {"-9223372036854775808", "ok -9223372036854775808"},
        {"1.5", "ok 1.5"},
        {"1e2", "ok 100.0"},
        {"1E-2", "ok 0.01"},
        {"-2.5e+1", "ok -25.0"},
        {"1e-400", "ok 0.0"},
        {"0e999999999999", "ok 0.0"},
        {"01", "invalid number at line 1 column 2"},
        {"-01", "invalid number at line 1 column 3"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-x", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"[1.]", "invalid number at line 1 column 4"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e+", "EOF while parsing a value at line 1 column 3"},
        {"1ex", "invalid number at line 1 column 3"},
        {".5", "expected value at line 1 column 1"},
        {"+1", "expected value at line 1 column 1"},
        {"1e400", "number out of range at line 1 column 5"},
        {"-1.8e308", "number out of range at line 1 column 8"},
        {"1" + std::string(400, '0'), "number out of range at line 1 column 401"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(ParseValue, NumberKindsKeepExactIntegers) {
    // Both ends of the integer ranges keep an integer kind with their exact value rather than
    // becoming a double.
    EXPECT_EQ(parse_value("18446744073709551615")->as_number(), Number::from_unsigned(18446744073709551615u));
    EXPECT_EQ(parse_value("-9223372036854775808")->as_number(), Number::from_signed(INT64_MIN));
    // Past the integer ranges a number becomes a float, and so does -0, which no integer can hold.
    const auto beyond = parse_value("18446744073709551616")->as_number();
    EXPECT_EQ(beyond.kind, Number::Kind::Float);
    EXPECT_EQ(beyond.float_value, 18446744073709551616.0);
    EXPECT_EQ(parse_value("-9223372036854775809")->as_number().kind, Number::Kind::Float);
    const auto negative_zero = parse_value("-0")->as_number();
    ASSERT_EQ(negative_zero.kind, Number::Kind::Float);
    EXPECT_TRUE(std::signbit(negative_zero.float_value));
    EXPECT_EQ(parse_value("0.1")->as_number().float_value, 0.1);  // correctly rounded
}

TEST(ParseValue, ObjectsHoldEachKeyOnceSortedTheLastDuplicateWinning) {
    EXPECT_EQ(outcome(R"({"b":1,"a":2,"b":3,"A":4,"\u0061":5})"), R"(ok {"A":4,"a":5,"b":3})");
    const auto parsed = parse_value(R"({"port":"COM3","name":"x"})");
    ASSERT_TRUE(parsed);
    ASSERT_NE(parsed->find("port"), nullptr);
    EXPECT_EQ(parsed->find("port")->as_string(), "COM3");
    // find gives nullptr both for a key that is absent and for a value that is not an object.
    EXPECT_EQ(parsed->find("missing"), nullptr);
    EXPECT_EQ(Value(true).find("port"), nullptr);
}

TEST(ParseValue, NestingIsBoundedWithoutExhaustingTheStack) {
    // 127 nested lists still parse. The 128th opening bracket fails at its own column, before
    // anything after it is read.
    const std::string deepest_allowed = std::string(127, '[') + std::string(127, ']');
    EXPECT_TRUE(parse_value(deepest_allowed));
    EXPECT_EQ(outcome(std::string(128, '[')), "recursion limit exceeded at line 1 column 128");
    // The depth limit is never reached here: the second { stands where a key should be, at column
    // 66.
    EXPECT_EQ(outcome(std::string(64, '[') + std::string(64, '{')), "key must be a string at line 1 column 66");
    std::string objects;
    for (int i = 0; i < 64; ++i) {
        objects += "{\"\":";
    }
    // Each {"": is 4 bytes, so the 64th object opens at column 64 + 63 × 4 + 1 = 317, and that
    // object is the 128th level.
    EXPECT_EQ(outcome(std::string(64, '[') + objects), "recursion limit exceeded at line 1 column 317");
    // A hundred thousand brackets fail at the same column 128, so parsing stops at the limit
    // instead of going deeper.
    EXPECT_EQ(outcome(std::string(100'000, '[')), "recursion limit exceeded at line 1 column 128");
}

}  // namespace
}  // namespace relvo::json
