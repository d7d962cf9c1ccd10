/*
 * Tests the reader of a fixed-size configuration image. parse_legacy_config takes exactly
 * LEGACY_IMAGE_SIZE bytes, reads the module name from the name field and eight 8-byte channel
 * records, and builds a protocol::StoredConfig. The Image helper starts from a valid image whose
 * other bytes are junk, and each test patches single bytes, so every test isolates one rule: the
 * length, the ignored bytes, the negate flag, the enum ranges, which error is reported first, and
 * how the name is decoded. check_legacy_image_size and bytes_until_nul are also tested on their
 * own.
 */
#include "legacy_config/legacy_config.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace relvo::legacy_config {
namespace {

using protocol::Channel;
using protocol::Func;
using protocol::TimeBase;

// An image as the old program wrote it: every byte outside the name and the records filled with junk,
// so a reader that looks anywhere else gives itself away.
struct Image {
    // Every byte starts as 0xA5. The constructor then overwrites only the name and the records, so
    // any other byte the reader consulted would hold junk.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(LEGACY_IMAGE_SIZE, 0xA5);

    Image() {
        set_name_bytes({});
        for (std::size_t index = 0; index < 8; ++index) {
            // This neutral record is func 0, no inputs, both times 0 with base 1, reserved byte 0
            // and negate 0. It parses to the Null channel with both times at {0, S}, as record 1
            // of ConvertsAWholeImage shows.
            set_record(index, {0, 0, 0, 1, 0, 1, 0, 0});
        }
    }
    // The name field holds exactly these bytes, the rest of the 20 are 0.
    void set_name_bytes(std::vector<std::uint8_t> name) {
        // resize pads a short name with zeros and cuts a longer one to the field length. All
        // NAME_FIELD_LENGTH bytes are then copied, so nothing from an earlier name survives.
        name.resize(NAME_FIELD_LENGTH, 0);
        std::copy(name.begin(), name.end(), bytes.begin() + NAME_FIELD_OFFSET);
    }
    void set_name(std::string_view name) { set_name_bytes({name.begin(), name.end()}); }
    void set_record(std::size_t index, std::array<std::uint8_t, 8> record) {
        // Record index starts at CHANNEL_RECORDS_OFFSET + 8 × index; record 7, for example, starts
        // 56 bytes past that offset.
        std::copy(record.begin(), record.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(CHANNEL_RECORDS_OFFSET + 8 * index));
    }
    // Returns a reference so a test can change one byte in place. The byte order, borne out by
    // ConvertsAWholeImage, is: 0 func, 1 inputs, 2 and 3 t1 value and base, 4 and 5 t2 value and
    // base, 6 reserved, 7 negate.
    std::uint8_t& record_byte(std::size_t index, std::size_t byte) {
        return bytes[CHANNEL_RECORDS_OFFSET + 8 * index + byte];
    }
    Result<protocol::StoredConfig, std::string> parse() const { return parse_legacy_config(bytes); }
};

// 984 and 986 sit one byte on either side of 985, the only accepted size; the message gives the
// actual size in decimal.
TEST(LegacyConfig, OnlyTheExactLengthIsAccepted) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{12}, std::size_t{984}, std::size_t{986}, std::size_t{4096}}) {
        const std::vector<std::uint8_t> bytes(size, 0);
        const auto parsed = parse_legacy_config(bytes);
        ASSERT_FALSE(parsed.ok()) << size;
        EXPECT_EQ(parsed.error(), "expected 985 bytes, got " + std::to_string(size));
    }
}

// The check that a file's size allows before the file is read: the same text, for any size a file can have.
TEST(LegacyConfig, TheSizeAloneGivesTheLengthMessage) {
    // Sizes are 64-bit, so even UINT64_MAX appears in full in the message, and 985 is the only
    // size in this test that passes.
    const struct {
        std::uint64_t size;
        const char* message;
    } cases[] = {
        {0, "expected 985 bytes, got 0"},
        {986, "expected 985 bytes, got 986"},
        {std::uint64_t{1} << 30, "expected 985 bytes, got 1073741824"},
        {UINT64_MAX, "expected 985 bytes, got 18446744073709551615"},
    };
    for (const auto& size_case : cases) {
        const auto checked = check_legacy_image_size(size_case.size);
        ASSERT_FALSE(checked.ok()) << size_case.size;
        EXPECT_EQ(checked.error(), size_case.message);
    }
    EXPECT_TRUE(check_legacy_image_size(985).ok());
}

TEST(LegacyConfig, ConvertsAWholeImage) {
    Image image;
    image.set_name("Pumpe 3");
    // Record 0 has 0xEE in reserved byte 6, which the expected channel ignores. Record 7 has
    // negate 1, which reads as 0. Time bases map 0 Ms, 1 S, 2 Min, 3 H.
    image.set_record(0, {1, 0x01, 5, 0, 7, 3, 0xEE, 0});
    image.set_record(4, {4, 0x90, 255, 2, 0, 1, 0, 255});
    image.set_record(7, {8, 0xFF, 1, 3, 2, 0, 9, 1});
    const auto parsed = image.parse();
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const auto& config = parsed.value();
    // Version 1 and a zero watchdog come out of the reader for this image; none of the record or
    // name bytes set them.
    EXPECT_EQ(config.version, 1);
    EXPECT_EQ(config.module_name, "Pumpe 3");
    EXPECT_EQ(config.channels[0], (Channel{Func::Direct, 0x01, {5, TimeBase::Ms}, {7, TimeBase::H}, 0}));
    EXPECT_EQ(config.channels[1], (Channel{Func::Null, 0, {0, TimeBase::S}, {0, TimeBase::S}, 0}));
    EXPECT_EQ(config.channels[4], (Channel{Func::Blink, 0x90, {255, TimeBase::Min}, {0, TimeBase::S}, 255}));
    EXPECT_EQ(config.channels[7], (Channel{Func::Cross, 0xFF, {1, TimeBase::H}, {2, TimeBase::Ms}, 0}));
    EXPECT_EQ(config.watchdog, (protocol::Watchdog{0, 0}));
}

TEST(LegacyConfig, BytesOutsideTheNameAndRecordsChangeNothing) {
    Image plain;
    plain.set_name("Test");
    Image noisy = plain;
    // Every byte before the name, and every byte from offset 157 to the end, gets a value that
    // differs by offset (multiples of 7 and 13 cut to a byte). A reader that used any of them
    // would change the result.
    for (std::size_t offset = 0; offset < NAME_FIELD_OFFSET; ++offset) {
        noisy.bytes[offset] = static_cast<std::uint8_t>(offset * 7);
    }
    for (std::size_t offset = 157; offset < LEGACY_IMAGE_SIZE; ++offset) {
        noisy.bytes[offset] = static_cast<std::uint8_t>(offset * 13);
    }
    for (std::size_t index = 0; index < 8; ++index) {
        // Gives each record's reserved byte a different nonzero value: 0xF0 for record 0 up to
        // 0xF7 for record 7.
        noisy.record_byte(index, 6) = static_cast<std::uint8_t>(0xF0 + index);  // the reserved byte
    }
    const auto expected = plain.parse();
    const auto actual = noisy.parse();
    ASSERT_TRUE(expected.ok() && actual.ok());
    // Comparing whole configs rather than single fields catches a difference anywhere in the
    // result.
    EXPECT_EQ(actual.value(), expected.value());
}

TEST(LegacyConfig, NegateIsAFlagOnlyAt255) {
    // Only 255 sets negate, and it is kept as 255; every other stored value, 1 and 254 included,
    // reads as 0.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 0}, {1, 0}, {0x0F, 0}, {254, 0}, {255, 255}};
    for (const auto& [stored, expected] : cases) {
        Image image;
        image.record_byte(3, 7) = stored;
        const auto parsed = image.parse();
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed->channels[3].negate, expected) << int(stored);
    }
}

TEST(LegacyConfig, EveryFuncAndTimeBaseInRangeIsAccepted) {
    // All 36 pairs of func 0–8 and time base 0–3 are valid, with both time bases of record 2 set
    // alike. The next values up, 9 and 4, fail in TheFirstFailingCheckDecides.
    for (std::uint8_t func = 0; func <= 8; ++func) {
        for (std::uint8_t base = 0; base <= 3; ++base) {
            Image image;
            image.set_record(2, {func, 0, 1, base, 2, base, 0, 0});
            const auto parsed = image.parse();
            ASSERT_TRUE(parsed.ok()) << int(func) << " " << int(base);
            EXPECT_EQ(parsed->channels[2].func, static_cast<Func>(func));
            EXPECT_EQ(parsed->channels[2].t1.base, static_cast<TimeBase>(base));
            EXPECT_EQ(parsed->channels[2].t2.base, static_cast<TimeBase>(base));
        }
    }
}

// Each change is a record index, a byte within that record and the new value, applied to a fresh
// valid image.
struct FailureCase {
    const char* label;
    // (record index, byte, value) changes applied to a valid image
    std::vector<std::tuple<std::size_t, std::size_t, std::uint8_t>> changes;
    const char* message;
};

// Records are checked in order, and within a record func comes before the t1 base, which comes
// before the t2 base. Only the first bad value is named: t1 base 7 in record 1 wins over func 12
// in record 5.
TEST(LegacyConfig, TheFirstFailingCheckDecides) {
    const FailureCase cases[] = {
        {"func 9 in record 2", {{2, 0, 9}}, "invalid func enum value 9"},
        {"func 255", {{0, 0, 255}}, "invalid func enum value 255"},
        {"t1 base 7 in record 1 before func 12 in record 5", {{1, 3, 7}, {5, 0, 12}}, "invalid time base enum value 7"},
        {"func before t1 base in one record", {{4, 0, 12}, {4, 3, 4}}, "invalid func enum value 12"},
        {"t1 base 3 is fine, t2 base 4 is not", {{6, 3, 3}, {6, 5, 4}}, "invalid time base enum value 4"},
        {"t1 base before t2 base", {{0, 3, 5}, {0, 5, 6}}, "invalid time base enum value 5"},
        {"the last record is checked", {{7, 5, 200}}, "invalid time base enum value 200"},
    };
    for (const auto& failure : cases) {
        Image image;
        for (const auto& [index, byte, value] : failure.changes) {
            image.record_byte(index, byte) = value;
        }
        const auto parsed = image.parse();
        ASSERT_FALSE(parsed.ok()) << failure.label;
        EXPECT_EQ(parsed.error(), failure.message) << failure.label;
    }
}

struct NameCase {
    const char* label;
    std::vector<std::uint8_t> field;  // padded with 0 to 20 bytes
    std::string expected;
};

// Copies each char of the text as one byte, so \x escapes in a literal become those byte values.
std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(LegacyConfig, NameField) {
    // A case a line, as laid out by hand.
    // clang-format off
    const NameCase cases[] = {
        {"one trailing space is dropped", bytes_of("Test "), "Test"},
        {"a second trailing space stays", bytes_of("Test  "), "Test "},
        {"leading spaces stay", bytes_of("  Test"), "  Test"},
        {"twenty letters without a 0 byte", bytes_of("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOPQRST"},
        {"twenty bytes ending in a space", bytes_of("ABCDEFGHIJKLMNOPQRS "), "ABCDEFGHIJKLMNOPQRS"},
        {"first byte 0", {0, 'A', 'B'}, ""},
        {"text after the first 0 byte is ignored", {'A', 'B', 0, 'C', 'D'}, "AB"},
        {"a space before the 0 byte, text after it", {'A', ' ', 0, 'C'}, "A"},
        {"valid UTF-8 is kept", bytes_of("\xC3\x96lpumpe"), "\xC3\x96lpumpe"},
        {"a lone 0xE4 becomes U+FFFD", {'K', 0xE4, 'h', 'l'}, "K\xEF\xBF\xBDhl"},
        {"a truncated sequence at the end is one U+FFFD", {'a', 0xE2, 0x82}, "a\xEF\xBF\xBD"},
        // The example of the Unicode standard for U+FFFD substitution of maximal subparts:
        // 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64 → a FFFD FFFD FFFD b FFFD c FFFD FFFD d
        {"maximal subparts",
         {0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64},
         "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD" "d"},
        {"an encoded surrogate is three replacements", {0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong form is two replacements", {0xC0, 0xAF}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a space after a bad byte is still the padding", {'x', 0xFF, ' '}, "x\xEF\xBF\xBD"},
    };
    // clang-format on
    for (const auto& name_case : cases) {
        // The name is taken up to the first 0 byte, or all 20 bytes if there is none. One trailing
        // space is dropped, and ill-formed UTF-8 becomes one U+FFFD per maximal subpart. Because
        // the cut at 0 comes first, {'A', ' ', 0, 'C'} gives "A": the space is trailing once "C"
        // is gone.
        Image image;
        image.set_name_bytes(name_case.field);
        const auto parsed = image.parse();
        ASSERT_TRUE(parsed.ok()) << name_case.label;
        EXPECT_EQ(parsed->module_name, name_case.expected) << name_case.label;
    }
}

TEST(LegacyConfig, BytesUntilNul) {
    const std::vector<std::uint8_t> empty;
    // An empty input gives an empty result, and input with no 0 byte comes back whole.
    EXPECT_TRUE(bytes_until_nul(empty).empty());
    const std::vector<std::uint8_t> no_nul = {1, 2, 3};
    EXPECT_EQ(bytes_until_nul(no_nul), no_nul);
    const std::vector<std::uint8_t> with_nul = {1, 2, 0, 3, 0};
    // Only the first 0 counts: everything from it on, including the later 3 and 0, is dropped.
    EXPECT_EQ(bytes_until_nul(with_nul), (std::vector<std::uint8_t>{1, 2}));
}

}  // namespace
}  // namespace relvo::legacy_config
