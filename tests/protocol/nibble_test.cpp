/*
 * Tests the nibble text encoding, where each byte becomes two characters, high nibble first, and
 * each character is '@' plus the nibble value, so only 0x40 to 0x4F are valid. encode_nibbles has
 * no failure path. decode_nibbles returns a result whose error is either an odd length or the
 * first invalid character, and nibble_error_display renders that error with escapes. Round trips
 * cover every byte value and random sequences.
 */
#include "protocol/nibble.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace relvo::protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Worked case: 0x12 splits into 1 and 2, giving 'A' and 'B', and 0xAB gives 'J' and 'K', so the
// two bytes encode as "ABJK".
TEST(EncodeNibbles, WritesHighNibbleFirst) {
    // A case a line, as laid out by hand.
    // clang-format off
    const std::pair<Bytes, std::string> cases[] = {
        {{}, ""},
        {{0x00}, "@@"},
        {{0xFF}, "OO"},
        {{0x12, 0xAB}, "ABJK"},
        {{0x09, 0x90, 0x0A}, "@II@@J"},
    };
    // clang-format on
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(encode_nibbles(bytes), text);
    }
}

// One decode input, with either the expected bytes or the exact display text of the failure.
struct DecodeCase {
    std::string text;  // received characters: one char per byte
    Bytes bytes;       // expected when error is empty
    std::string error;
};

TEST(DecodeNibbles, DecodesOrReportsTheFirstFault) {
    const DecodeCase cases[] = {
        {"", {}, ""},
        {"ABJK", {0x12, 0xAB}, ""},
        {"@@OO", {0x00, 0xFF}, ""},
        {"A", {}, "expected an even number of hex characters, got 1"},
        {"xyz", {}, "expected an even number of hex characters, got 3"},  // length before characters
        {"@P", {}, "invalid hex character 'P' at offset 1"},
        {"@@0@", {}, "invalid hex character '0' at offset 0"},  // offset within the pair, not the text
        {"@@@0", {}, "invalid hex character '0' at offset 1"},
        {"a@", {}, "invalid hex character 'a' at offset 0"},
        {"?@", {}, "invalid hex character '?' at offset 0"},
        {"z0", {}, "invalid hex character 'z' at offset 0"},  // both bad: the first one wins
        {"\t@", {}, "invalid hex character '\\t' at offset 0"},
        {"@\xE9", {}, "invalid hex character '\u00e9' at offset 1"},
        {"\x85@", {}, "invalid hex character '\\u{85}' at offset 0"},
        {std::string("@\0", 2), {}, "invalid hex character '\\0' at offset 1"},
        {"@\xC0", {}, "invalid hex character '\u00c0' at offset 1"},  // 0xC0 has the low bits of "@"
        {"'@", {}, "invalid hex character '\\'' at offset 0"},
    };
    for (const auto& c : cases) {
        const auto decoded = decode_nibbles(c.text);
        if (c.error.empty()) {
            // The ASSERT ends this case before value() is read from a failed result.
            ASSERT_TRUE(decoded.ok()) << c.text << ": " << nibble_error_display(decoded.error());
            EXPECT_EQ(decoded.value(), c.bytes) << c.text;
        } else {
            ASSERT_FALSE(decoded.ok()) << c.text;
            EXPECT_EQ(nibble_error_display(decoded.error()), c.error) << c.text;
        }
    }
}

TEST(DecodeNibbles, ErrorsCarryTheCountAndTheCharacter) {
    // The errors compare equal as values, so each variant keeps the raw count or the raw byte with
    // its pair offset. In "@@@@O\xFF" the bad byte is the second of the third pair.
    EXPECT_EQ(decode_nibbles("@@@").error(), NibbleError(OddLength{3}));
    EXPECT_EQ(decode_nibbles("@@@@O\xFF").error(), NibbleError(InvalidHexChar{0xFF, 1}));
    EXPECT_EQ(decode_nibbles("@@@@\x85@").error(), NibbleError(InvalidHexChar{0x85, 0}));
}

// Each byte value is tried both as the first and as the second character of a pair, beside a valid
// '@'.
TEST(DecodeNibbles, AcceptsExactlyTheSixteenNibbleCharacters) {
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        const bool nibble = code >= 0x40 && code <= 0x4F;
        for (const std::string& text : {std::string{c, '@'}, std::string{'@', c}}) {
            const auto decoded = decode_nibbles(text);
            EXPECT_EQ(decoded.ok(), nibble) << "byte " << code;
        }
    }
}

// The 256 bytes must give 512 characters, all within '@' to 'O'.
TEST(NibbleRoundTrip, EveryByteValueComesBack) {
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    const std::string text = encode_nibbles(all);
    ASSERT_EQ(text.size(), 512u);
    for (const char c : text) {
        EXPECT_TRUE(c >= '@' && c <= 'O');
    }
    EXPECT_EQ(decode_nibbles(text).value(), all);
}

TEST(NibbleRoundTrip, RandomSequencesComeBack) {
    // The fixed seed makes every run draw the same 500 sequences of 0 to 64 bytes, empty ones
    // included.
    std::mt19937 random(20261203);
    std::uniform_int_distribution<int> length(0, 64);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 500; ++round) {
        Bytes bytes(static_cast<std::size_t>(length(random)));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
        EXPECT_EQ(decode_nibbles(encode_nibbles(bytes)).value(), bytes);
    }
}

}  // namespace
}  // namespace relvo::protocol
