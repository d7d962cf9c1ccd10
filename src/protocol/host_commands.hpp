// The lines the host sends to a module, without their CR (the serial link adds it), and the 8-byte
// channel image. Builds texts only; sends nothing and waits for nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "protocol/model.hpp"
#include "protocol/protocol_error.hpp"

namespace relvo::protocol {

inline constexpr std::string_view QUERY_COMMAND = "Q";
inline constexpr std::string_view PING_COMMAND = ">";
inline constexpr std::string_view READ_INPUTS_COMMAND = "I";
inline constexpr std::string_view READ_OUTPUTS_COMMAND = "O";
inline constexpr std::string_view REBOOT_COMMAND = "X";

using ChannelImage = std::array<std::uint8_t, 8>;

// [func, inputs, t1 value, t1 base, t2 value, t2 base, reserved = 0, negate]; fields copied unchecked.
ChannelImage channel_image(const Channel& channel);

// "n" and the name's UTF-8 bytes unchanged; only a CR is refused (it would end the line).
Result<std::string, ProtocolError> build_rename_command(std::string_view name);

// "z", the digit of the index, the nibble text of the channel image: 18 characters. Index 0..7.
Result<std::string, ProtocolError> build_channel_write_command(unsigned index, const Channel& channel);

// "d" and the nibble text of timeout_tenths, outputs: 5 characters.
std::string build_watchdog_command(const Watchdog& watchdog);

}  // namespace relvo::protocol
