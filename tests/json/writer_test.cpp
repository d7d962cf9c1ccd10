/*
 * Checks the JSON writer's output byte for byte and, for strings and floats, that the parser reads
 * it back to the same value. The string tests cover which characters get escaped and how
 * ill-formed UTF-8 becomes U+FFFD, in object keys as well as values. The shared sample() value
 * drives both the compact and the pretty layout tests. Each test builds its own output string, so
 * no state passes between tests.
 */
#include "json/writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/parser.hpp"

namespace relvo::json {
namespace {

TEST(WriteString, EscapesOnlyWhatTheFilesNeed) {
    struct Case {
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"plain", R"("plain")"},
        {"", R"("")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"a/b", R"("a/b")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
        {"\x7F", "\"\x7F\""},
        {"\xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80", "\"\xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80\""},
    };
    for (const auto& c : cases) {
        // Starting from a non-empty string checks that write_string appends: "prefix:" must still
        // be at the front afterwards.
        std::string out = "prefix:";
        write_string(out, c.text);
        EXPECT_EQ(out, "prefix:" + c.written) << "text: " << c.text;
        // What is written reads back unchanged.
        auto read = parse_value(c.written);
        // ASSERT ends the whole test on the first case that does not parse, because as_string on a
        // failed read would have no value to give.
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->as_string(), c.text);
    }
}

// Whatever bytes it is given, the writer writes well-formed UTF-8: each maximal ill-formed subpart becomes one
// U+FFFD, and the good characters and escapes around it stay as they are.
TEST(WriteString, WritesIllFormedUtf8AsReplacementCharacters) {
    // These are the three UTF-8 bytes of U+FFFD; each expected output adds one copy of r for each
    // replaced subpart.
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        const char* what;
        std::string text;
        std::string written;
    };
    // A case a line, as laid out by hand.
    // clang-format off
    const std::vector<Case> cases = {
        {"a Latin-1 file name", "caf\xE9.json", "\"caf" + r + ".json\""},
        {"a lone continuation byte", "a\x80z", "\"a" + r + "z\""},
        {"continuation bytes one by one", "\x80\xBF", "\"" + r + r + "\""},
        {"a two-byte sequence cut off at the end", "a\xC3", "\"a" + r + "\""},
        {"a three-byte sequence cut off by ASCII", "\xE2\x82z", "\"" + r + "z\""},
        {"a four-byte sequence cut off at the end", "\xF0\x9F\x98", "\"" + r + "\""},
        {"a cut-off sequence before an escape", "\xC3\"\n", "\"" + r + "\\\"\\n\""},
        {"an overlong two-byte slash", "\xC0\xAF", "\"" + r + r + "\""},
        {"an overlong three-byte slash", "\xE0\x80\xAF", "\"" + r + r + r + "\""},
        {"an overlong four-byte slash", "\xF0\x80\x80\xAF", "\"" + r + r + r + r + "\""},
        {"a high surrogate", "\xED\xA0\x80", "\"" + r + r + r + "\""},
        {"a low surrogate", "\xED\xBF\xBF", "\"" + r + r + r + "\""},
        {"U+110000", "\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""},
        {"a lead byte past F4", "\xF5\x80\x80\x80", "\"" + r + r + r + r + "\""},
        {"FE and FF", "\xFE\xFF", "\"" + r + r + "\""},
        {"U+10FFFF itself is kept", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
        // The example of the Unicode standard for the substitution of maximal subparts.
        {"61 F1 80 80 E1 80 C2 62 80 63 80 BF 64", "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
         "\"a" + r + r + r + "b" + r + "c" + r + r + "d\""},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::string out;
        write_string(out, c.text);
        // A valid prefix cut short is one subpart, so "\xE2\x82z" gives one r. A byte that can
        // never start or continue a sequence here is a subpart on its own, so overlong "\xC0\xAF"
        // gives two.
        EXPECT_EQ(out, c.written) << c.what;
        // Only parsing is checked, not the round trip, since the replacement changes the text.
        auto read = parse_value(out);
        ASSERT_TRUE(read) << c.what << ": " << read.error();
    }
    // Inside a document: keys too, compact and pretty alike.
    const Value document(Object{{"pa\xFFth", Value("x\xE9")}});
    // The key goes through the same replacement as the value: 0xFF in the key and the lone 0xE9 in
    // the value each become one U+FFFD.
    EXPECT_EQ(to_compact(document), "{\"pa" + r + "th\":\"x" + r + "\"}");
    std::string pretty;
    write_pretty(pretty, document);
    EXPECT_EQ(pretty, "{\n  \"pa" + r + "th\": \"x" + r + "\"\n}");
}

// The members are not in alphabetical order, so the compact test shows that they are written in
// the order they were built, not sorted.
Value sample() {
    return Value(Object{
        {"zeta", Value(nullptr)},
        {"list", Value(Array{Value(true), Value(false), Value::from_unsigned(7), Value(Number::from_signed(-3)),
                             Value(Number::from_float(1.5))})},
        {"empty_list", Value(Array{})},
        {"empty_object", Value(Object{})},
        {"nested", Value(Object{{"text", Value("a\"b")}, {"whole", Value(Number::from_float(100.0))}})},
    });
}

TEST(WriteCompact, NoWhiteSpaceMembersInBuiltOrder) {
    // 7 from from_unsigned and -3 from from_signed print as integers, while the float 100.0 keeps
    // its ".0", so the text still tells integers from floats.
    EXPECT_EQ(to_compact(sample()), R"({"zeta":null,"list":[true,false,7,-3,1.5],"empty_list":[],"empty_object":{},)"
                                    R"("nested":{"text":"a\"b","whole":100.0}})");
}

TEST(WriteCompact, FloatsStayFloats) {
    // 1e300 prints in exponent form, -0.0 keeps both its sign and ".0", and infinity, which JSON
    // cannot express, is written as null.
    EXPECT_EQ(to_compact(Value(Number::from_float(1e300))), "1e+300");
    EXPECT_EQ(to_compact(Value(Number::from_float(-0.0))), "-0.0");
    EXPECT_EQ(to_compact(Value(Number::from_float(0.1))), "0.1");
    EXPECT_EQ(to_compact(Value(Number::from_float(1.0 / 0.0))), "null");
    // Every written float reads back as the same double.
    for (const double value : {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, 123456789.125}) {
        const auto read = parse_value(to_compact(Value(Number::from_float(value))));
        ASSERT_TRUE(read);
        // Exact equality is intended: the smallest subnormal 5e-324 and the largest finite double
        // only survive if the writer emits enough digits.
        EXPECT_EQ(read->as_number().float_value, value);
    }
}

// Each element or member goes on its own line, indented two spaces per depth, with ": " after
// keys. Empty arrays and objects stay as [] and {}, and the output ends at the closing brace.
TEST(WritePretty, TwoSpaceIndentNoFinalLineEnd) {
    std::string out;
    write_pretty(out, sample());
    EXPECT_EQ(out,
              "{\n"
              "  \"zeta\": null,\n"
              "  \"list\": [\n"
              "    true,\n"
              "    false,\n"
              "    7,\n"
              "    -3,\n"
              "    1.5\n"
              "  ],\n"
              "  \"empty_list\": [],\n"
              "  \"empty_object\": {},\n"
              "  \"nested\": {\n"
              "    \"text\": \"a\\\"b\",\n"
              "    \"whole\": 100.0\n"
              "  }\n"
              "}");
}

TEST(WritePretty, StartsAtTheGivenDepth) {
    std::string out;
    // Depth 2 indents the element by six spaces (three levels of two) and the closing bracket by
    // four, while the opening bracket gets no indent. A scalar has no line breaks, so depth 3
    // changes nothing.
    write_pretty(out, Value(Array{Value::from_unsigned(1)}), 2);
    EXPECT_EQ(out, "[\n      1\n    ]");
    out.clear();
    write_pretty(out, Value("scalar"), 3);
    EXPECT_EQ(out, "\"scalar\"");
}

}  // namespace
}  // namespace relvo::json
