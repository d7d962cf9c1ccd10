// Any text: decoding either gives bytes whose encoding is the text again, or an error that names the
// first fault; and any bytes survive encoding and decoding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_check.hpp"
#include "protocol/nibble.hpp"

using namespace relvo;
using namespace relvo::protocol;

// Each input is used twice. As bytes it must survive encoding and then decoding. As text it must
// either decode and re-encode to itself, or fail with a described error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string encoded = encode_nibbles(bytes);
    const auto round_trip = decode_nibbles(encoded);
    fuzz::require(
        round_trip.ok() && std::equal(round_trip.value().begin(), round_trip.value().end(), bytes.begin(), bytes.end()),
        "decode(encode(bytes)) == bytes");

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto decoded = decode_nibbles(text);
    if (decoded.ok()) {
        // Re-encoding must give the text back byte for byte, so decoding may accept only the exact
        // spelling the encoder writes.
        fuzz::require(encode_nibbles(decoded.value()) == text, "encode(decode(text)) == text");
        return 0;
    }
    const std::string message = nibble_error_display(decoded.error());
    fuzz::require(!message.empty() && fuzz::is_well_formed_utf8(message), "the error text is non-empty UTF-8");
    if (const auto* odd = std::get_if<OddLength>(&decoded.error())) {
        // An odd text must report its whole length, so a 5-byte input carries length 5.
        fuzz::require(size % 2 == 1 && odd->length == size, "odd_length carries the length of an odd text");
    } else {
        // Any odd text gets OddLength, even when it also holds bad characters, so InvalidHexChar
        // can only come from an even size.
        const auto& bad = std::get<InvalidHexChar>(decoded.error());
        fuzz::require(size % 2 == 0 && bad.offset <= 1, "invalid_hex_char only in even texts, offset 0 or 1");
        fuzz::require((bad.character & 0xF0u) != 0x40 && bad.character <= 0xFF, "the character is no nibble");
    }
    return 0;
}
