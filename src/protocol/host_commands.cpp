/*
 * Turns the model's channels, names and watchdog settings into host command lines. Each builder
 * starts with its letter, and where bytes travel it appends their nibble text from encode_nibbles.
 * The rename and channel write builders refuse bad input through a ProtocolError result instead of
 * building a line.
 */
#include "protocol/host_commands.hpp"

#include "protocol/nibble.hpp"

namespace relvo::protocol {

ChannelImage channel_image(const Channel& channel) {
    return {
        static_cast<std::uint8_t>(channel.func),
        channel.inputs,
        channel.t1.value,
        static_cast<std::uint8_t>(channel.t1.base),
        channel.t2.value,
        static_cast<std::uint8_t>(channel.t2.base),
        0,  // reserved: the module ignores it, the host always writes 0
        channel.negate,
    };
}

Result<std::string, ProtocolError> build_rename_command(std::string_view name) {
    if (name.find('\r') != std::string_view::npos) {
        return err(ProtocolError(NameContainsCr{std::string(name)}));
    }
    std::string line = "n";
    line += name;
    return line;
}

Result<std::string, ProtocolError> build_channel_write_command(unsigned index, const Channel& channel) {
    if (index > HIGHEST_CHANNEL_INDEX) {
        return err(ProtocolError(InvalidChannelIndex{index}));
    }
    const ChannelImage image = channel_image(channel);
    std::string line = "z";
    // The index is at most 7 here, so '0' + index is always a single digit: index 3 gives "z3".
    line.push_back(static_cast<char>('0' + index));
    line += encode_nibbles(image);
    return line;
}

std::string build_watchdog_command(const Watchdog& watchdog) {
    const std::uint8_t bytes[] = {watchdog.timeout_tenths, watchdog.outputs};
    return "d" + encode_nibbles(bytes);
}

}  // namespace relvo::protocol
