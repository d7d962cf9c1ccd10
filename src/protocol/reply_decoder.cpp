/*
 * Turns one received line into a ModuleMessage by its first byte: a switch in parse_module_line
 * picks the parser for each reply letter and hands it the rest of the line. Byte-carrying replies
 * go through nibbles, then a byte-count check, then any field-range checks. A message is built
 * only from a line that passes all of them, and every failure comes back as a ProtocolError value.
 * No function keeps state, so lines can be decoded in any order.
 */
#include "protocol/reply_decoder.hpp"

#include <vector>

#include "protocol/nibble.hpp"
#include "text/quoted.hpp"
#include "text/utf8.hpp"

namespace relvo::protocol {
namespace {

using Decoded = Result<ModuleMessage, ProtocolError>;
using Bytes = std::vector<std::uint8_t>;

// Wraps a reply-specific complaint together with the reply letter it belongs to.
Err<ProtocolError> malformed(char letter, std::string message) {
    return err(ProtocolError(MalformedResponse{letter, std::move(message)}));
}

// Builds the count complaint: for example, expected "1 byte" with count 3 gives "expected 1 byte,
// got 3".
std::string byte_count_text(std::string_view expected, std::size_t count) {
    return "expected " + std::string(expected) + ", got " + std::to_string(count);
}

// Decodes the nibble text or returns the line's failure; the caller tests the count afterwards, so a
// bad character is always reported before a wrong length.
Result<Bytes, ProtocolError> nibbles(std::string_view text) {
    auto bytes = decode_nibbles(text);
    if (!bytes) {
        return err(ProtocolError(HexDecodeFailed{std::move(bytes).error()}));
    }
    return std::move(bytes).value();
}

// The name's bytes as UTF-8 text: as they are when the whole name is UTF-8, else every byte as Latin-1. A
// name is never decoded in parts: one stray byte makes all of it Latin-1.
Decoded parse_name(std::string_view rest) {
    if (text::is_well_formed_utf8(rest)) {
        return ModuleMessage(Name{std::string(rest)});
    }
    return ModuleMessage(Name{text::latin1_to_utf8(rest)});
}

Decoded parse_one_byte(char letter, std::string_view rest) {
    auto bytes = nibbles(rest);
    if (!bytes) return err(std::move(bytes).error());
    if (bytes->size() != 1) return malformed(letter, byte_count_text("1 byte", bytes->size()));
    if (letter == 'I') return ModuleMessage(Inputs{(*bytes)[0]});
    return ModuleMessage(Outputs{(*bytes)[0]});
}

Decoded parse_watchdog(std::string_view rest) {
    // The module may end its reply with a "P"; only one is taken away.
    if (!rest.empty() && rest.back() == 'P') {
        rest.remove_suffix(1);
    }
    auto bytes = nibbles(rest);
    if (!bytes) return err(std::move(bytes).error());
    if (bytes->size() != 1 && bytes->size() != 2) {
        return malformed('D', byte_count_text("1 or 2 bytes", bytes->size()));
    }
    Watchdog watchdog;
    watchdog.timeout_tenths = (*bytes)[0];
    // A one-byte reply carries only the timeout, so outputs is 0.
    watchdog.outputs = bytes->size() == 2 ? (*bytes)[1] : std::uint8_t{0};
    return ModuleMessage(WatchdogMessage{watchdog});
}

Decoded parse_serial(std::string_view rest) {
    auto bytes = nibbles(rest);
    if (!bytes) return err(std::move(bytes).error());
    // Of the eight bytes, only indices 6 down to 1 are kept: i = 0 reads index 6 and i = 5 reads
    // index 1, so bytes 0 and 7 are dropped.
    if (bytes->size() != 8) return malformed('S', byte_count_text("8 bytes", bytes->size()));
    Serial serial;
    for (std::size_t i = 0; i < serial.bytes.size(); ++i) {
        serial.bytes[i] = (*bytes)[6 - i];  // b6 first, down to b1
    }
    return ModuleMessage(serial);
}

Decoded parse_identity(std::string_view rest) {
    // The first character is the suffix and everything after it is the model. For example, "xAB"
    // gives suffix 'x', model "AB" and connector 'B', the model's second character, which is why
    // the model needs at least two characters.
    if (rest.empty()) return malformed('U', "missing suffix");
    const std::string_view model = rest.substr(1);
    if (model.size() < 2) return malformed('U', "model is shorter than 2 characters");
    ModuleIdentity identity;
    identity.suffix = static_cast<unsigned char>(rest[0]);
    identity.model = std::string(model);
    identity.connector = static_cast<unsigned char>(model[1]);
    return ModuleMessage(Identity{std::move(identity)});
}

Decoded parse_channel(std::string_view rest) {
    if (rest.empty()) return malformed('Z', "missing channel index");
    const auto digit = static_cast<unsigned char>(rest[0]);
    // The digit is compared as unsigned char, so a byte at or above 0x80 fails the range test
    // instead of turning negative.
    if (digit < '0' || digit > '0' + HIGHEST_CHANNEL_INDEX) {
        return malformed('Z', "invalid channel index " + text::quote_char(digit));
    }
    auto bytes = nibbles(rest.substr(1));
    if (!bytes) return err(std::move(bytes).error());
    const Bytes& image = *bytes;
    if (image.size() != 8) return malformed('Z', byte_count_text("8 bytes", image.size()));
    // The function code and both time bases are range-checked before the casts below, so each enum
    // value built is at most its maximum.
    if (image[0] > FUNC_MAX) return malformed('Z', "unknown function code " + std::to_string(image[0]));
    for (const std::size_t base_index : {std::size_t{3}, std::size_t{5}}) {
        if (image[base_index] > TIME_BASE_MAX) {
            return malformed('Z', "unknown time base " + std::to_string(image[base_index]));
        }
    }
    ChannelMessage message;
    message.index = static_cast<unsigned>(digit - '0');
    message.channel.func = static_cast<Func>(image[0]);
    message.channel.inputs = image[1];
    message.channel.t1 = Time{image[2], static_cast<TimeBase>(image[3])};
    message.channel.t2 = Time{image[4], static_cast<TimeBase>(image[5])};
    // image[6] is reserved and ignored.
    message.channel.negate = image[7];
    return ModuleMessage(message);
}

}  // namespace

Result<ModuleMessage, ProtocolError> parse_module_line(std::string_view latin1_line) {
    // An empty line is its own error, checked before the letter is read.
    if (latin1_line.empty()) {
        return err(ProtocolError(EmptyResponse{}));
    }
    const char letter = latin1_line[0];
    const std::string_view rest = latin1_line.substr(1);
    switch (letter) {
    // Any text after '>' is ignored, while a version keeps its rest verbatim.
    case '>': return ModuleMessage(Alive{});
    case 'V': return ModuleMessage(Version{std::string(rest)});
    case 'N': return parse_name(rest);
    case 'I':
    case 'O': return parse_one_byte(letter, rest);
    case 'D': return parse_watchdog(rest);
    case 'S': return parse_serial(rest);
    case 'U': return parse_identity(rest);
    case 'Z': return parse_channel(rest);
    default: break;
    }
    // For letters outside the switch, a byte at or above 0x80 is an error, while any other byte
    // becomes an Unknown message rather than a failure.
    const auto code = static_cast<unsigned char>(letter);
    if (code >= 0x80) {
        return err(ProtocolError(UnknownOpcode{code}));
    }
    return ModuleMessage(Unknown{letter});
}

}  // namespace relvo::protocol
