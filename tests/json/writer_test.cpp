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
        std::string out = "prefix:";
        write_string(out, c.text);
        EXPECT_EQ(out, "prefix:" + c.written) << "text: " << c.text;
        // What is written reads back unchanged.
        auto read = parse_value(c.written);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->as_string(), c.text);
    }
}

Value sample() {
    return Value(Object{
        {"zeta", Value(nullptr)},
        {"list", Value(Array{Value(true), Value(false), Value::from_unsigned(7),
                             Value(Number::from_signed(-3)), Value(Number::from_float(1.5))})},
        {"empty_list", Value(Array{})},
        {"empty_object", Value(Object{})},
        {"nested", Value(Object{{"text", Value("a\"b")}, {"whole", Value(Number::from_float(100.0))}})},
    });
}

TEST(WriteCompact, NoWhiteSpaceMembersInBuiltOrder) {
    EXPECT_EQ(to_compact(sample()),
              R"({"zeta":null,"list":[true,false,7,-3,1.5],"empty_list":[],"empty_object":{},)"
              R"("nested":{"text":"a\"b","whole":100.0}})");
}

TEST(WriteCompact, FloatsStayFloats) {
    EXPECT_EQ(to_compact(Value(Number::from_float(1e300))), "1e+300");
    EXPECT_EQ(to_compact(Value(Number::from_float(-0.0))), "-0.0");
    EXPECT_EQ(to_compact(Value(Number::from_float(0.1))), "0.1");
    EXPECT_EQ(to_compact(Value(Number::from_float(1.0 / 0.0))), "null");
    // Every written float reads back as the same double.
    for (const double value : {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, 123456789.125}) {
        const auto read = parse_value(to_compact(Value(Number::from_float(value))));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->as_number().float_value, value);
    }
}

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
    write_pretty(out, Value(Array{Value::from_unsigned(1)}), 2);
    EXPECT_EQ(out, "[\n      1\n    ]");
    out.clear();
    write_pretty(out, Value("scalar"), 3);
    EXPECT_EQ(out, "\"scalar\"");
}

}  // namespace
}  // namespace relvo::json
