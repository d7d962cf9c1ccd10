// The nibble codec of the module line protocol: every byte travels as two characters "@".."O", the high
// nibble first. Pure functions; knows nothing of lines, letters or the port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace relvo::protocol {

// The text had an odd number of characters (one character per received byte).
struct OddLength {
    std::size_t length = 0;
    friend bool operator==(const OddLength&, const OddLength&) = default;
};

// A character outside "@".."O"; offset is its place within its pair: 0 high nibble, 1 low nibble.
struct InvalidHexChar {
    char32_t character = 0;
    unsigned offset = 0;
    friend bool operator==(const InvalidHexChar&, const InvalidHexChar&) = default;
};

using NibbleError = std::variant<OddLength, InvalidHexChar>;

// "expected an even number of hex characters, got 3" / "invalid hex character 'P' at offset 1".
std::string nibble_error_display(const NibbleError& error);

// Two characters per byte, only "@".."O".
std::string encode_nibbles(std::span<const std::uint8_t> bytes);

// The bytes of a nibble text whose characters are received bytes (Latin-1). The length is tested
// before any character, then the first bad character in text order is reported; no bytes on error.
Result<std::vector<std::uint8_t>, NibbleError> decode_nibbles(std::string_view latin1_text);

}  // namespace relvo::protocol
