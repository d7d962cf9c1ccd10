/*
 * Produces the display text of a protocol error by visiting its variant with one overload per
 * alternative. Each text interpolates the error's fields, quoting names and characters through the
 * text helpers.
 */
#include "protocol/protocol_error.hpp"

#include "text/quoted.hpp"

namespace relvo::protocol {
namespace {

// Every alternative of ProtocolError needs an overload here, or std::visit fails to compile.
struct Display {
    std::string operator()(const InvalidChannelIndex& e) const {
        return "invalid channel index " + std::to_string(e.index) + ", expected 0.." +
               std::to_string(HIGHEST_CHANNEL_INDEX);
    }
    std::string operator()(const NameContainsCr& e) const {
        return "module name " + text::quote_text(e.name) + " contains a CR";
    }
    std::string operator()(const EmptyResponse&) const { return "response is empty"; }
    std::string operator()(const UnknownOpcode& e) const {
        return "unknown response opcode " + text::quote_char(e.character);
    }
    std::string operator()(const MalformedResponse& e) const {
        // The letter is always one of the decoder's ASCII letters.
        return std::string("malformed ") + e.letter + " response: " + e.message;
    }
    std::string operator()(const HexDecodeFailed& e) const {
        // The nested nibble error supplies the rest, e.g. "hex decode failed: expected an even
        // number of hex characters, got 3".
        return "hex decode failed: " + nibble_error_display(e.error);
    }
};

}  // namespace

std::string protocol_error_display(const ProtocolError& error) {
    return std::visit(Display{}, error);
}

}  // namespace relvo::protocol
