/*
 * Encodes bytes as pairs of characters, each 0x40 plus a nibble, high nibble first, and decodes
 * such text back. Decoding reports an odd length or the first character outside that range.
 * nibble_error_display turns either failure into text.
 */
#include "protocol/nibble.hpp"

#include "text/quoted.hpp"

namespace relvo::protocol {
namespace {

constexpr unsigned NIBBLE_BASE = 0x40;

bool is_nibble_character(unsigned char c) {
    // Only characters 0x40..0x4F pass, since the high four bits must be 0x4, so 'P' (0x50) and
    // lower-case letters fail.
    return (c & 0xF0u) == NIBBLE_BASE;
}

char nibble_character(unsigned nibble) {
    // The mask keeps the lower four bits, so the whole byte can be passed for the low nibble.
    return static_cast<char>(NIBBLE_BASE + (nibble & 0x0Fu));
}

}  // namespace

std::string nibble_error_display(const NibbleError& error) {
    if (const auto* odd = std::get_if<OddLength>(&error)) {
        return "expected an even number of hex characters, got " + std::to_string(odd->length);
    }
    const auto& bad = std::get<InvalidHexChar>(error);
    return "invalid hex character " + text::quote_char(bad.character) + " at offset " + std::to_string(bad.offset);
}

std::string encode_nibbles(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        out.push_back(nibble_character(static_cast<unsigned>(byte) >> 4));
        out.push_back(nibble_character(byte));
    }
    return out;
}

Result<std::vector<std::uint8_t>, NibbleError> decode_nibbles(std::string_view latin1_text) {
    if (latin1_text.size() % 2 != 0) {
        return err(NibbleError(OddLength{latin1_text.size()}));
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(latin1_text.size() / 2);
    for (std::size_t i = 0; i < latin1_text.size(); i += 2) {
        const auto high = static_cast<unsigned char>(latin1_text[i]);
        const auto low = static_cast<unsigned char>(latin1_text[i + 1]);
        if (!is_nibble_character(high)) {
            return err(NibbleError(InvalidHexChar{high, 0}));
        }
        if (!is_nibble_character(low)) {
            return err(NibbleError(InvalidHexChar{low, 1}));
        }
        // The pair "AK" (0x41, 0x4B) decodes to 0x1B.
        bytes.push_back(static_cast<std::uint8_t>(((high & 0x0Fu) << 4) | (low & 0x0Fu)));
    }
    return bytes;
}

}  // namespace relvo::protocol
