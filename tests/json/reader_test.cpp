#include "json/reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace relvo::json {
namespace {

struct Case {
    std::string input;
    std::string expected;  // "ok" or the error text
};

std::string skip_outcome(std::string_view text) {
    Reader reader(text);
    auto skipped = reader.skip_value();
    if (!skipped) {
        return skipped.error();
    }
    auto end = reader.finish();
    return end ? "ok" : end.error();
}

// Skipping checks the syntax of any value without building it; its few differences from reading
// (noted below) are those of the configuration files' reader, on which the skipped members depend.
TEST(SkipValue, ChecksSyntaxAtAnyDepth) {
    const std::vector<Case> cases = {
        {R"({"a":[1,{"b":null,"c":[true,false,"x\"y"]}],"d":{}})", "ok"},
        {" [ ] ", "ok"},
        {"-12.5e-3", "ok"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
        {R"({"a" 1})", "expected `:` at line 1 column 6"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"nulx", "expected ident at line 1 column 4"},
        {"01", "invalid number at line 1 column 2"},
        {R"("\q")", "invalid escape at line 1 column 3"},
        {R"("\u00G0")", "invalid escape at line 1 column 7"},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"1 x", "trailing characters at line 1 column 3"},
        // A comma before the closing bracket asks for one more element or key.
        {"[1,]", "expected value at line 1 column 4"},
        {R"({"a":1,})", "key must be a string at line 1 column 8"},
        // Skipped numbers are never converted, so they are never out of range, but every digit rule holds.
        {"1e999", "ok"},
        {"-", "invalid number at line 1 column 1"},
        {"1.", "invalid number at line 1 column 2"},
        {"1.e5", "invalid number at line 1 column 3"},
        {"1e", "invalid number at line 1 column 2"},
        // Skipped strings are checked for their syntax, not decoded: the code points they name do not matter.
        {"\"\xFF\"", "ok"},
        {R"("\uDC00")", "ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(skip_outcome(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(SkipValue, DeepNestingNeedsNoStack) {
    EXPECT_EQ(skip_outcome(std::string(100'000, '[') + std::string(100'000, ']')), "ok");
    EXPECT_EQ(skip_outcome(std::string(100'000, '[')), "EOF while parsing a list at line 1 column 100000");
    std::string objects;
    for (int i = 0; i < 50'000; ++i) {
        objects += "{\"k\":[";
    }
    EXPECT_EQ(skip_outcome(objects + "0"), "EOF while parsing a list at line 1 column 300001");
}

TEST(InvalidType, DescribesWhatWasFound) {
    const std::vector<Case> cases = {
        {"null", "invalid type: null, expected u8 at line 1 column 4"},
        {"true", "invalid type: boolean `true`, expected u8 at line 1 column 4"},
        {"false", "invalid type: boolean `false`, expected u8 at line 1 column 5"},
        {"-7", "invalid type: integer `-7`, expected u8 at line 1 column 2"},
        {"7", "invalid type: integer `7`, expected u8 at line 1 column 1"},
        {"1e2", "invalid type: floating point `100.0`, expected u8 at line 1 column 3"},
        {R"("a\"b\u00e9")", "invalid type: string \"a\\\"b\xC3\xA9\", expected u8 at line 1 column 12"},
        {"\"tab\there\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 5"},
        // An opening bracket is described without reading further: the position stays before it.
        {"[1]", "invalid type: sequence, expected u8 at line 1 column 0"},
        {"{}", "invalid type: map, expected u8 at line 1 column 0"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"1e999", "number out of range at line 1 column 5"},
        {"x", "expected value at line 1 column 1"},
    };
    for (const auto& c : cases) {
        Reader reader(c.input);
        EXPECT_EQ(reader.invalid_type("u8"), c.expected) << "input: " << c.input;
    }
}

TEST(ErrorPosition, CountsLinesByLineFeedAndColumnsInBytes) {
    const std::string text = "ab\ncd\r\n\xC3\xBC!";
    Reader reader(text);
    EXPECT_EQ(reader.error_here("x"), "x at line 1 column 0");
    EXPECT_EQ(reader.error_at_next("x"), "x at line 1 column 1");
    for (int i = 0; i < 9; ++i) {
        reader.advance();
    }
    // The point is "!", after the two bytes of the ü; CR counts as a column, LF starts a line.
    EXPECT_EQ(reader.error_at_next("x"), "x at line 3 column 3");
    reader.advance();
    EXPECT_EQ(reader.error_at_next("x"), "x at line 3 column 3");  // at the end: the last byte
}

}  // namespace
}  // namespace relvo::json
