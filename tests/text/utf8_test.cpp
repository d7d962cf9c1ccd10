#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace relvo::text {
namespace {

TEST(Utf8, EncodesAndDecodesEveryLengthAtItsBoundaries) {
    struct Case {
        char32_t code_point;
        std::size_t length;
    };
    const Case cases[] = {{0x0, 1},    {0x7F, 1},   {0x80, 2},   {0x7FF, 2},   {0x800, 3},
                          {0xD7FF, 3}, {0xE000, 3}, {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4}};
    for (const auto& c : cases) {
        std::string encoded;
        append_utf8(encoded, c.code_point);
        ASSERT_EQ(encoded.size(), c.length) << std::hex << static_cast<unsigned>(c.code_point);
        const auto decoded = decode_utf8_at(encoded, 0);
        EXPECT_TRUE(decoded.well_formed);
        EXPECT_EQ(decoded.code_point, c.code_point);
        EXPECT_EQ(decoded.length, c.length);
    }
}

TEST(Utf8, NeverEncodesSurrogatesOrValuesPastTheLastCodePoint) {
    for (const char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string encoded;
        append_utf8(encoded, bad);
        EXPECT_EQ(encoded, "\ufffd");
    }
}

TEST(Utf8, IllFormedSequencesConsumeTheirMaximalSubpart) {
    struct Case {
        std::string bytes;
        std::size_t length;  // consumed by the first decode
    };
    // A case a line, as laid out by hand.
    // clang-format off
    const Case cases[] = {
        {"\x80", 1},              // continuation without lead
        {"\xC1\xBF", 1},          // C0 and C1 never start a sequence
        {"\xC3", 1},              // cut off at the end
        {"\xC3" "A", 1},          // the A is not swallowed
        {"\xE0\x9F\x80", 1},      // overlong three-byte form: bad second byte
        {"\xE0\xA0", 2},          // good start, cut off
        {"\xED\xA0\x80", 1},      // surrogate range refused at the second byte
        {"\xE2\x82\x41", 2},
        {"\xF0\x8F\x80\x80", 1},  // overlong four-byte form
        {"\xF0\x9F\x98", 3},
        {"\xF4\x90\x80\x80", 1},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 1},
        {"\xFF", 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto decoded = decode_utf8_at(c.bytes, 0);
        EXPECT_FALSE(decoded.well_formed) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.code_point, REPLACEMENT_CHARACTER);
        EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, DecodesAtAPositionInsideTheText) {
    const std::string text = "a\u00e9\U0001F600";
    EXPECT_EQ(decode_utf8_at(text, 1).code_point, 0xE9u);
    EXPECT_EQ(decode_utf8_at(text, 3).code_point, 0x1F600u);
    EXPECT_EQ(decode_utf8_at(text, 3).length, 4u);
    // A continuation byte in the middle of a character, reached directly, is one bad byte.
    EXPECT_EQ(decode_utf8_at(text, 2).length, 1u);
    EXPECT_FALSE(decode_utf8_at(text, 2).well_formed);
}

TEST(Utf8, ATextShowsEachIllFormedSubpartAsOneReplacementCharacter) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // A case a line, as laid out by hand.
    // clang-format off
    const Case cases[] = {
        {"", ""},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // well-formed: unchanged
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"caf\xE9.json", "caf\ufffd.json"},                                 // a Latin-1 name
        {"\xE9\xE9", "\ufffd\ufffd"},
        {"\xE2\x82", "\ufffd"},                                            // one cut-off sequence, one U+FFFD
        {"\xED\xA0\x80", "\ufffd\ufffd\ufffd"},                             // a surrogate: three subparts
        // The example of the Unicode standard: 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64.
        {"a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d", "a\ufffd\ufffd\ufffd" "b\ufffd" "c\ufffd\ufffd" "d"},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(replace_ill_formed_utf8(c.bytes), c.text) << testing::PrintToString(c.bytes);
    }
}

// Anywhere in the text, not only at its start (also after a run of ASCII, which is checked without the decoder).
TEST(Utf8, ATextIsWellFormedWhenNoPartOfItIsIllFormed) {
    struct Case {
        std::string bytes;
        bool well_formed;
    };
    // A case a line, as laid out by hand.
    // clang-format off
    const Case cases[] = {
        {"", true},
        {std::string("a\0\x7F", 3), true},
        {"K\xC3\xBChlraum \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"\xED\x9F\xBF \xEE\x80\x80 \xF4\x8F\xBF\xBF", true},  // U+D7FF, U+E000, U+10FFFF
        {"B\xFCro", false},                       // Latin-1
        {"\xC3\xBC\xFC", false},                  // a good character, then a bad byte
        {"ab\x80", false},                        // continuation without lead, after ASCII
        {"ab\xE2\x82", false},                    // cut off at the end
        {"\xC3" "A", false},                       // a lead byte cut by ASCII
        {"\xF0\x9F\x98\x80\xF0\x9F\x98", false},   // a good character, then a cut-off one
        {"\xC0\xAF", false},                      // overlong
        {"\xE0\x9F\xBF", false},                  // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", false},              // overlong four-byte form
        {"x\xED\xA0\x80", false},                 // surrogate
        {"\xF4\x90\x80\x80", false},              // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFE\xFF", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(is_well_formed_utf8(c.bytes), c.well_formed) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
}  // namespace relvo::text
