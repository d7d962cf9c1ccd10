/*
 * Tests parse_module_line, which turns one received line into a ModuleMessage. The first byte is
 * the opcode. The rest is either taken as raw text (V, N, U) or decoded from nibbles and checked
 * for byte count and content (I, O, D, S, Z). In the cases tried, unknown opcodes below 0x80 yield
 * an Unknown message, while an empty line or a byte from 0x80 up is an error whose display text
 * and data are both checked. A last test writes every channel with build_channel_write_command and
 * reads it back.
 */
#include "protocol/reply_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "protocol/host_commands.hpp"
#include "protocol/nibble.hpp"

namespace relvo::protocol {
namespace {

// Lines are received texts: one char per byte, so "\xE9" is the received byte 0xE9 (é).
struct GoodLine {
    // The received text, one char per byte.
    std::string line;
    // The expected message; it is compared whole, so every field of the variant alternative
    // counts.
    ModuleMessage message;
};

// Sets only model, suffix and connector, leaving the other fields at their defaults, which a
// parsed U reply must also have.
ModuleIdentity identity(std::string model, char32_t suffix, char32_t connector) {
    ModuleIdentity result;
    result.model = std::move(model);
    result.suffix = suffix;
    result.connector = connector;
    return result;
}

// Worked cases: "IBA" decodes "BA" to 0x21. "DCBHA" gives timeout 0x32 (50) and outputs 0x81; a
// single final "P" is dropped, and a missing second byte means 0. An S reply decodes eight bytes
// and stores bytes 1 to 6 reversed, so 01..08 yields serial 7 down to 2. U takes its first
// character as the suffix and the rest as the model, whose second character is also the connector.
// Z reads an index digit, then func, inputs, t1 value and base, t2 value and base, a reserved byte
// and negate.
TEST(ParseModuleLine, DecodesEveryReply) {
    const GoodLine cases[] = {
        {">", Alive{}},
        {">1234", Alive{}},
        {"V", Version{""}},
        {"VFW 2.1", Version{"FW 2.1"}},
        {"V\xE9\r", Version{"\xE9\r"}},  // a CR cannot reach the decoder from the reader, but is kept if it did
        {"N", Name{""}},
        {"N  Halle 3 ", Name{"  Halle 3 "}},
        {"IBA", Inputs{0x21}},
        {"OOO", Outputs{0xFF}},
        {"O@@", Outputs{0x00}},
        {"DCBHA", WatchdogMessage{{50, 0x81}}},
        {"DCBHAP", WatchdogMessage{{50, 0x81}}},
        {"DCB", WatchdogMessage{{50, 0}}},
        {"DCBP", WatchdogMessage{{50, 0}}},
        {"S@A@B@C@D@E@F@G@H", Serial{{7, 6, 5, 4, 3, 2}}},
        {"SOO@A@B@C@D@E@FOO", Serial{{6, 5, 4, 3, 2, 1}}},  // bytes 0 and 7 are not used
        {"UAM8", Identity{identity("M8", U'A', U'8')}},
        {"U M8 x ", Identity{identity("M8 x ", U' ', U'8')}},  // spaces kept, no trimming
        {"U\xE9\xE9\xFF", Identity{identity("\xE9\xFF", 0xE9, 0xFF)}},
        {"Z0@B@C@O@A@@@@@@@@", ChannelMessage{0, {Func::Anzug, 0x03, {15, TimeBase::S}, {0, TimeBase::Ms}, 0}}},
        {"Z7@HOOOO@C@A@BOOH@", ChannelMessage{7, {Func::Cross, 0xFF, {255, TimeBase::H}, {1, TimeBase::Min}, 0x80}}},
        {"Q", Unknown{'Q'}},
        {"X", Unknown{'X'}},
        {"?", Unknown{'?'}},
        {"a", Unknown{'a'}},
        {"d@@@@", Unknown{'d'}},  // the letters are case-sensitive
        {" IBA", Unknown{' '}},
        {"\t", Unknown{'\t'}},
        {std::string("\0", 1), Unknown{'\0'}},
        {"\x7F", Unknown{'\x7F'}},
    };
    for (const auto& c : cases) {
        const auto decoded = parse_module_line(c.line);
        // PrintToString shows the line's control and high bytes escaped in the failure message.
        ASSERT_TRUE(decoded.ok()) << testing::PrintToString(c.line) << ": " << protocol_error_display(decoded.error());
        EXPECT_EQ(decoded.value(), c.message) << testing::PrintToString(c.line);
    }
}

// The name is the one text the host writes as UTF-8 and the module keeps as bytes: when the bytes after "N"
// are well-formed UTF-8 they are that text; otherwise, as a whole, each byte is its Latin-1 character.
TEST(ParseModuleLine, TakesTheNameAsUtf8OnlyWhenAllOfItIsUtf8) {
    struct NameCase {
        const char* label;
        std::string line;
        std::string name;  // UTF-8
    };
    // A case a line, as laid out by hand.
    // clang-format off
    const NameCase cases[] = {
        {"ASCII",                     "NHalle 3",              "Halle 3"},
        {"control characters",        std::string("Na\x00\t", 4), std::string("a\x00\t", 3)},
        {"UTF-8 as the host writes",  "NK\xC3\xBChlraum",      "K\u00fchlraum"},
        {"UTF-8 of four bytes",       "N\xF0\x9F\x94\xA5 Ofen",  "\U0001F525 Ofen"},
        {"Latin-1 bytes",             "NB\xFCro",              "B\u00fcro"},
        {"Latin-1 \"Ã©\" is UTF-8 é", "N\xC3\xA9",             "\u00e9"},  // well-formed UTF-8 wins
        {"a cut-off sequence",        "NK\xC3",                "K\u00c3"},
        {"UTF-8 beside a Latin-1 byte", "N\xC3\xBC\xFC",       "\u00c3\u00bc\u00fc"},  // the whole name as Latin-1
        {"an overlong form",          "N\xC0\xAF",             "\u00c0\u00af"},
        {"a surrogate",               "N\xED\xA0\x80",         "\u00ed\u00a0\u0080"},
        {"C1 control bytes",          "N\x85\x9F",             "\u0085\u009f"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto decoded = parse_module_line(c.line);
        ASSERT_TRUE(decoded.ok()) << c.label << ": " << protocol_error_display(decoded.error());
        // get_if gives null when the line decoded to another alternative, which the next assertion
        // reports instead of dereferencing it.
        const auto* name = std::get_if<Name>(&decoded.value());
        ASSERT_NE(name, nullptr) << c.label;
        EXPECT_EQ(name->text, c.name) << c.label;
    }
}

struct BadLine {
    std::string line;
    const char* text;
};

// Hex decoding runs before the byte count, so "Izzzz" reports a bad character rather than two
// bytes. D removes only a final "P": "DP" leaves zero bytes, while "DP@" fails at the P. For Z,
// the paired cases fix the order of checks: index digit, byte count, function code, t1 base, then
// t2 base. The U model length is counted in characters, so one high byte is still too short.
TEST(ParseModuleLine, ReportsEachFaultWithItsText) {
    const BadLine cases[] = {
        {"", "response is empty"},
        {"I", "malformed I response: expected 1 byte, got 0"},
        {"I@@@@", "malformed I response: expected 1 byte, got 2"},
        {"I@", "hex decode failed: expected an even number of hex characters, got 1"},
        {"Iz@", "hex decode failed: invalid hex character 'z' at offset 0"},
        {"Izzzz", "hex decode failed: invalid hex character 'z' at offset 0"},  // decoding before counting
        {"O", "malformed O response: expected 1 byte, got 0"},
        {"OABC", "hex decode failed: expected an even number of hex characters, got 3"},
        {"D", "malformed D response: expected 1 or 2 bytes, got 0"},
        {"DP", "malformed D response: expected 1 or 2 bytes, got 0"},
        {"DPP", "hex decode failed: expected an even number of hex characters, got 1"},
        {"D@@@@@@", "malformed D response: expected 1 or 2 bytes, got 3"},
        {"DP@", "hex decode failed: invalid hex character 'P' at offset 0"},  // only a final P is removed
        {"DC@P@P", "hex decode failed: invalid hex character 'P' at offset 0"},
        {"S", "malformed S response: expected 8 bytes, got 0"},
        {"S@A@B@C@D@E@F@G", "malformed S response: expected 8 bytes, got 7"},
        {"S@A@B@C@D@E@F@G@H@I", "malformed S response: expected 8 bytes, got 9"},
        {"S@A@B@C@D@E@F@G@", "hex decode failed: expected an even number of hex characters, got 15"},
        {"U", "malformed U response: missing suffix"},
        {"UA", "malformed U response: model is shorter than 2 characters"},
        {"UAB", "malformed U response: model is shorter than 2 characters"},
        {"UA\xE9", "malformed U response: model is shorter than 2 characters"},  // counted by characters
        {"Z", "malformed Z response: missing channel index"},
        {"Z8@@@@@@@@@@@@@@@@", "malformed Z response: invalid channel index '8'"},
        {"Z9", "malformed Z response: invalid channel index '9'"},
        {"ZA@@@@@@@@@@@@@@@@", "malformed Z response: invalid channel index 'A'"},
        {"Z\xE9", "malformed Z response: invalid channel index '\u00e9'"},
        {"Z\t", "malformed Z response: invalid channel index '\\t'"},
        {"Z0", "malformed Z response: expected 8 bytes, got 0"},
        {"Z0@B@C@O@A@@@@", "malformed Z response: expected 8 bytes, got 6"},
        {"Z0@B@C@O@A@@@@@@@@@@", "malformed Z response: expected 8 bytes, got 9"},
        {"Z0@B@C@O@A@@@@@@@", "hex decode failed: expected an even number of hex characters, got 15"},
        {"Z0@B@C@O@A@@@@@@@0", "hex decode failed: invalid hex character '0' at offset 1"},
        {"Z0@I@@@@@@@@@@@@@@", "malformed Z response: unknown function code 9"},
        {"Z0OO@@@@@@@@@@@@@@", "malformed Z response: unknown function code 255"},
        {"Z0@@@@@@@D@@@@@@@@", "malformed Z response: unknown time base 4"},
        {"Z0@@@@@@@@@@@E@@@@", "malformed Z response: unknown time base 5"},      // t2 base
        {"Z0@@@@@@@D@@@E@@@@", "malformed Z response: unknown time base 4"},      // t1 base first
        {"Z0@I@@@@@D@@@@@@@@", "malformed Z response: unknown function code 9"},  // func before base
        {"\xE9", "unknown response opcode '\u00e9'"},
        {"\x85IBA", "unknown response opcode '\\u{85}'"},
        {"\x80", "unknown response opcode '\\u{80}'"},
        {"\xA0", "unknown response opcode '\\u{a0}'"},
        {"\xFF", "unknown response opcode '\u00ff'"},
    };
    for (const auto& c : cases) {
        const auto decoded = parse_module_line(c.line);
        // The ASSERT keeps error() from being compared when the line unexpectedly decoded.
        ASSERT_FALSE(decoded.ok()) << testing::PrintToString(c.line);
        EXPECT_EQ(protocol_error_display(decoded.error()), c.text) << testing::PrintToString(c.line);
    }
}

TEST(ParseModuleLine, ErrorsCarryTheirData) {
    // The error variants carry their data: the raw opcode byte, the opcode with its detail text,
    // or the nested nibble error, so equality checks more than the display does.
    EXPECT_EQ(parse_module_line("").error(), ProtocolError(EmptyResponse{}));
    EXPECT_EQ(parse_module_line("\xE9").error(), ProtocolError(UnknownOpcode{0xE9}));
    EXPECT_EQ(parse_module_line("I").error(), ProtocolError(MalformedResponse{'I', "expected 1 byte, got 0"}));
    EXPECT_EQ(parse_module_line("Iz@").error(), ProtocolError(HexDecodeFailed{InvalidHexChar{'z', 0}}));
}

// Byte 6 of the eight-byte image is skipped, so three different values there decode to the same
// channel.
TEST(ParseModuleLine, IgnoresTheReservedByteOfAChannelImage) {
    for (const char* reserved : {"@@", "OO", "JK"}) {
        // Six bytes come before the reserved one (func, inputs, t1 value and base, t2 value and
        // base), and negate comes after it.
        const std::string line = std::string("Z2@B@C@O@A@@@@") + reserved + "@@";
        const auto decoded = parse_module_line(line);
        ASSERT_TRUE(decoded.ok()) << line;
        EXPECT_EQ(std::get<ChannelMessage>(decoded.value()),
                  (ChannelMessage{2, {Func::Anzug, 0x03, {15, TimeBase::S}, {0, TimeBase::Ms}, 0}}));
    }
}

// What the host writes as "z" is read back as "Z": every valid channel survives the trip.
TEST(ParseModuleLine, ReadsBackEveryWrittenChannel) {
    // 8 indices times 9 functions times 4 bases gives 288 channels.
    for (unsigned index = 0; index <= 7; ++index) {
        for (unsigned func = 0; func <= FUNC_MAX; ++func) {
            for (unsigned base = 0; base <= TIME_BASE_MAX; ++base) {
                // Every field follows the loop counters, so a swapped or dropped field shows up.
                // t1 reaches 248 at func 8, t2 uses the opposite base, and negate is the
                // complement of the index.
                const Channel channel{static_cast<Func>(func),
                                      static_cast<std::uint8_t>(0x11 * index),
                                      {static_cast<std::uint8_t>(func * 31), static_cast<TimeBase>(base)},
                                      {static_cast<std::uint8_t>(255 - func), static_cast<TimeBase>(3 - base)},
                                      static_cast<std::uint8_t>(~index)};
                // value() relies on each such channel forming a valid write command.
                std::string line = build_channel_write_command(index, channel).value();
                // The index digit and the encoded bytes after the opcode are kept unchanged as the
                // reply body.
                line[0] = 'Z';
                const auto decoded = parse_module_line(line);
                ASSERT_TRUE(decoded.ok()) << line;
                EXPECT_EQ(std::get<ChannelMessage>(decoded.value()), (ChannelMessage{index, channel})) << line;
            }
        }
    }
}

}  // namespace
}  // namespace relvo::protocol
