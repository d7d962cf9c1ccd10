/*
 * Pins the text lines sent to the module. Simple commands are single letters. A channel write is
 * `z`, an index digit and a channel image. A watchdog line is `d` plus nibble text. A rename is
 * `n` plus the raw name. The channel and rename builders return a result that fails with a
 * ProtocolError on a bad index or a CR, while the watchdog builder returns its line directly.
 */
#include "protocol/host_commands.hpp"

#include <gtest/gtest.h>

#include <string>

namespace relvo::protocol {
namespace {

TEST(HostCommands, OneLetterLines) {
    EXPECT_EQ(QUERY_COMMAND, "Q");
    EXPECT_EQ(PING_COMMAND, ">");
    EXPECT_EQ(READ_INPUTS_COMMAND, "I");
    EXPECT_EQ(READ_OUTPUTS_COMMAND, "O");
    EXPECT_EQ(REBOOT_COMMAND, "X");
}

TEST(ChannelImage, PutsEachTimeValueBeforeItsBaseAndTheReservedByteBeforeNegate) {
    const Channel channel{Func::Blink, 0x5A, {200, TimeBase::Min}, {7, TimeBase::H}, 0xC3};
    // The image bytes are func, inputs, t1 value, t1 base, t2 value, t2 base, a reserved zero,
    // then negate; the expected values here show Blink as 4, Min as 2 and H as 3.
    const ChannelImage expected{4, 0x5A, 200, 2, 7, 3, 0, 0xC3};
    EXPECT_EQ(channel_image(channel), expected);
}

struct ChannelLineCase {
    unsigned index;
    Channel channel;
    const char* line;
};

TEST(BuildChannelWriteCommand, WritesIndexDigitAndImage) {
    // Each image byte is written as two characters, high nibble first, each nibble added to `@`.
    // So 15 becomes `@O` and 0x80 becomes `H@`, giving 2 + 8 × 2 = 18 characters per line.
    const ChannelLineCase cases[] = {
        {0, {Func::Anzug, 0x03, {15, TimeBase::S}, {0, TimeBase::Ms}, 0}, "z0@B@C@O@A@@@@@@@@"},
        {7, {Func::Cross, 0xFF, {255, TimeBase::H}, {1, TimeBase::Min}, 0x80}, "z7@HOOOO@C@A@B@@H@"},
        {3, Channel{}, "z3@@@@@@@@@@@@@@@@"},
    };
    for (const auto& c : cases) {
        const auto line = build_channel_write_command(c.index, c.channel);
        ASSERT_TRUE(line.ok());
        EXPECT_EQ(line.value(), c.line);
        EXPECT_EQ(line.value().size(), 18u);
    }
}

TEST(BuildChannelWriteCommand, CopiesOutOfRangeFieldsUnchecked) {
    // Writers copy what they are given; checking func and base numbers is the readers' job.
    Channel channel;
    channel.func = static_cast<Func>(0xAB);
    channel.t2.base = static_cast<TimeBase>(9);
    // 0xAB is written as `JK` in the first pair, and base 9 as `@I` in the sixth pair, the t2 base
    // slot, with no error.
    EXPECT_EQ(build_channel_write_command(1, channel).value(), "z1JK@@@@@@@@@I@@@@");
}

TEST(BuildChannelWriteCommand, RefusesIndexPastTheLastChannel) {
    // Indexes far past 7 are refused as well, and each error carries the given index unchanged.
    for (const unsigned index : {8u, 9u, 48u, 4294967295u}) {
        const auto line = build_channel_write_command(index, Channel{});
        ASSERT_FALSE(line.ok()) << index;
        EXPECT_EQ(line.error(), ProtocolError(InvalidChannelIndex{index}));
    }
    EXPECT_EQ(protocol_error_display(build_channel_write_command(8, Channel{}).error()),
              "invalid channel index 8, expected 0..7");
}

TEST(BuildWatchdogCommand, NibbleTextOfTimeoutThenOutputs) {
    // Timeout 50 is 0x32, written `CB`, and outputs 0x81 is written `HA`.
    EXPECT_EQ(build_watchdog_command({50, 0x81}), "dCBHA");
    EXPECT_EQ(build_watchdog_command({0, 0}), "d@@@@");
    EXPECT_EQ(build_watchdog_command({255, 0x01}), "dOO@A");
}

TEST(BuildRenameCommand, SendsTheNameUnchanged) {
    // A case a line, as laid out by hand.
    // clang-format off
    const std::pair<std::string, std::string> cases[] = {
        {"", "n"},
        {"Pr\u00fcfstand", "nPr\xC3\xBC" "fstand"},  // UTF-8 bytes as typed
        {"  spaced  ", "n  spaced  "},
        {"two\nlines", "ntwo\nlines"},  // only CR ends a line, LF goes inside it
        {std::string("tab\tnul\0", 8), std::string("ntab\tnul\0", 9)},
    };
    // clang-format on
    for (const auto& [name, line] : cases) {
        // The NUL case builds both strings with explicit lengths, so the embedded zero byte
        // survives on both sides of the comparison.
        const auto built = build_rename_command(name);
        ASSERT_TRUE(built.ok()) << name;
        EXPECT_EQ(built.value(), line);
    }
    const std::string bytes = build_rename_command("Pr\u00fcfstand").value();
    // The expected bytes are spelled as hex escapes, so this pins the exact bytes sent
    // independently of how the literal with the u-umlaut is encoded.
    EXPECT_EQ(bytes, std::string("\x6E\x50\x72\xC3\xBC\x66\x73\x74\x61\x6E\x64"));
}

TEST(BuildRenameCommand, RefusesACarriageReturnAnywhere) {
    // A CR at the start, middle or end of a name, or before an LF, is refused, and the error holds
    // the whole name.
    for (const char* name : {"\r", "a\rb", "name\r", "\r\n"}) {
        const auto built = build_rename_command(name);
        ASSERT_FALSE(built.ok()) << name;
        EXPECT_EQ(built.error(), ProtocolError(NameContainsCr{name}));
    }
    EXPECT_EQ(protocol_error_display(build_rename_command("a\rb").error()), "module name \"a\\rb\" contains a CR");
}

}  // namespace
}  // namespace relvo::protocol
