#include "text/quoted.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "text/utf8.hpp"

namespace relvo::text {
namespace {

struct CharCase {
    char32_t code_point;
    const char* quoted;
};

// One row per rule: named escapes, the boundaries of the non-printable ranges, and the characters
// that look harmless but would corrupt a message (soft hyphen, no-break space, combining marks).
constexpr CharCase CHAR_CASES[] = {
    {U'a', "'a'"},
    {U' ', "' '"},
    {U'\\', "'\\\\'"},
    {U'\'', "'\\''"},
    {U'"', "'\"'"},
    {U'\t', "'\\t'"},
    {U'\r', "'\\r'"},
    {U'\n', "'\\n'"},
    {U'\0', "'\\0'"},
    {0x01, "'\\u{1}'"},
    {0x1B, "'\\u{1b}'"},
    {0x1F, "'\\u{1f}'"},
    {0x7E, "'~'"},
    {0x7F, "'\\u{7f}'"},
    {0x85, "'\\u{85}'"},
    {0x9F, "'\\u{9f}'"},
    {0xA0, "'\\u{a0}'"},  // no-break space is Zs
    {0xA1, "'\u00a1'"},
    {0xAD, "'\\u{ad}'"},  // soft hyphen is Cf
    {0xE9, "'\u00e9'"},
    {0xFF, "'\u00ff'"},
    {0x301, "'\\u{301}'"},    // combining acute accent: Grapheme_Extend
    {0x200D, "'\\u{200d}'"},  // zero-width joiner: Cf
    {0x2028, "'\\u{2028}'"},  // Zl
    {0x2029, "'\\u{2029}'"},  // Zp
    {0x3000, "'\\u{3000}'"},  // ideographic space: Zs
    {0xD800, "'\\u{d800}'"},  // lone surrogate: Cs
    {0xE000, "'\\u{e000}'"},  // private use: Co
    {0x0378, "'\\u{378}'"},   // unassigned: Cn
    {0xFEFF, "'\\u{feff}'"},  // byte order mark: Cf
    {0xFFFD, "'\ufffd'"},
    {0x1F600, "'\U0001F600'"},  // emoji stays
    {0xE0001, "'\\u{e0001}'"},  // language tag: Cf
    {0x10FFFF, "'\\u{10ffff}'"},
    {0x110000, "'\\u{110000}'"},  // not a code point at all, still shown
};

TEST(QuoteChar, EscapesExactlyTheNonPrintableCharacters) {
    for (const auto& c : CHAR_CASES) {
        EXPECT_EQ(quote_char(c.code_point), c.quoted) << "U+" << std::hex << static_cast<unsigned>(c.code_point);
    }
}

struct TextCase {
    std::string input;
    const char* quoted;
};

TEST(QuoteText, EscapesTextsWithDoubleQuotes) {
    const TextCase cases[] = {
        {"", "\"\""},
        {"COM3", "\"COM3\""},
        {"a/b", "\"a/b\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"it's", "\"it's\""},  // the single quote needs no escape in a text
        {"back\\slash", "\"back\\\\slash\""},
        {"line\r", "\"line\\r\""},
        {"a\nb\tc", "\"a\\nb\\tc\""},
        {std::string("nul\0end", 7), "\"nul\\0end\""},
        {"Pr\u00fcfstand", "\"Pr\u00fcfstand\""},
        {"e\u0301", "\"e\\u{301}\""},
        {"\u00a0x\u00ad", "\"\\u{a0}x\\u{ad}\""},
        {"\u0085", "\"\\u{85}\""},
        {"\U0001F600!", "\"\U0001F600!\""},
        {"  two  spaces ", "\"  two  spaces \""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote_text(c.input), c.quoted) << c.input;
    }
}

TEST(QuoteText, ShowsEachMaximalSubpartOfIllFormedUtf8AsOneReplacement) {
    const std::string r = "\ufffd";
    // A case a line, as laid out by hand.
    // clang-format off
    const std::pair<std::string, std::string> cases[] = {
        {"a\xC3" "b", "\"a" + r + "b\""},              // truncated pair: the b after it survives
        {"\xE2\x82", "\"" + r + "\""},                 // truncated three-byte sequence
        {"\xF0\x9F\x98", "\"" + r + "\""},             // truncated four-byte sequence
        {"\xE2\x82" "A", "\"" + r + "A\""},
        {"\x80", "\"" + r + "\""},                      // lone continuation byte
        {"\xC0\xAF", "\"" + r + r + "\""},              // overlong form
        {"\xED\xA0\x80", "\"" + r + r + r + "\""},      // encoded surrogate
        {"\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""},  // past U+10FFFF
        {"\xFF\xFE", "\"" + r + r + "\""},
    };
    // clang-format on
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(quote_text(input), expected);
    }
}

// The first 256 characters are the ones a received line can hold; the rule for them is simple enough
// to state without any Unicode table, which checks the ICU-based classification independently.
TEST(QuoteChar, Latin1RangeFollowsTheShortRule) {
    for (char32_t c = 0; c <= 0xFF; ++c) {
        const bool named = c == U'\\' || c == U'\'' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0;
        if (named) continue;
        const bool escaped = c <= 0x1F || (c >= 0x7F && c <= 0xA0) || c == 0xAD;
        std::string expected = "'";
        if (escaped) {
            static constexpr char DIGITS[] = "0123456789abcdef";
            expected += "\\u{";
            if (c >= 0x10) expected.push_back(DIGITS[c >> 4]);
            expected.push_back(DIGITS[c & 0xF]);
            expected += "}";
        } else {
            expected += latin1_to_utf8(std::string(1, static_cast<char>(c)));
        }
        expected += "'";
        EXPECT_EQ(quote_char(c), expected) << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

TEST(Latin1ToUtf8, EveryByteBecomesItsCodePoint) {
    EXPECT_EQ(latin1_to_utf8(""), "");
    EXPECT_EQ(latin1_to_utf8("IBA"), "IBA");
    EXPECT_EQ(latin1_to_utf8("\xE9"), "\u00e9");
    EXPECT_EQ(latin1_to_utf8(std::string("\x00\x7F\x80\xFF", 4)), std::string("\x00\x7F\u0080\u00ff", 6));
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string utf8 = latin1_to_utf8(all);
    EXPECT_EQ(utf8.size(), 128u + 2u * 128u);
    // Decoding the result gives the bytes back as code points, each well-formed.
    std::size_t position = 0;
    for (int b = 0; b < 256; ++b) {
        const auto decoded = decode_utf8_at(utf8, position);
        ASSERT_TRUE(decoded.well_formed) << b;
        EXPECT_EQ(decoded.code_point, static_cast<char32_t>(b));
        position += decoded.length;
    }
    EXPECT_EQ(position, utf8.size());
}

}  // namespace
}  // namespace relvo::text
