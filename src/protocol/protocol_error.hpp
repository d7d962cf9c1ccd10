// The errors of the module line protocol: refused host lines and module lines that cannot be decoded,
// with their display texts. Builds no line and decodes nothing itself.
#pragma once

#include <string>
#include <variant>

#include "protocol/nibble.hpp"

namespace relvo::protocol {

inline constexpr unsigned HIGHEST_CHANNEL_INDEX = 7;

// A channel write line for an index past the last channel.
struct InvalidChannelIndex {
    unsigned index = 0;
    friend bool operator==(const InvalidChannelIndex&, const InvalidChannelIndex&) = default;
};

// A rename line whose name (UTF-8, as the user typed it) holds a CR, which would end the line early.
struct NameContainsCr {
    std::string name;
    friend bool operator==(const NameContainsCr&, const NameContainsCr&) = default;
};

struct EmptyResponse {
    friend bool operator==(const EmptyResponse&, const EmptyResponse&) = default;
};

// A received line whose first character (a received byte, U+0080..U+00FF) starts no reply.
struct UnknownOpcode {
    char32_t character = 0;
    friend bool operator==(const UnknownOpcode&, const UnknownOpcode&) = default;
};

// A reply whose letter is known but whose content is not; message is one of the decoder's fixed
// texts (UTF-8, already filled in).
struct MalformedResponse {
    char letter = 0;
    std::string message;
    friend bool operator==(const MalformedResponse&, const MalformedResponse&) = default;
};

struct HexDecodeFailed {
    NibbleError error;
    friend bool operator==(const HexDecodeFailed&, const HexDecodeFailed&) = default;
};

using ProtocolError =
    std::variant<InvalidChannelIndex, NameContainsCr, EmptyResponse, UnknownOpcode, MalformedResponse, HexDecodeFailed>;

// The error's text (UTF-8), e.g. "malformed I response: expected 1 byte, got 0".
std::string protocol_error_display(const ProtocolError& error);

}  // namespace relvo::protocol
