// Decodes one received module line into a message, by the line's own content alone. Sends nothing,
// emits nothing and keeps no state; the reader task turns the result into an event.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "protocol/model.hpp"
#include "protocol/module_identity.hpp"
#include "protocol/protocol_error.hpp"

namespace relvo::protocol {

// Texts below are received texts: each char is one received byte (Latin-1), except the name's.
struct Identity {
    ModuleIdentity identity;
    friend bool operator==(const Identity&, const Identity&) = default;
};
struct Version {
    std::string text;
    friend bool operator==(const Version&, const Version&) = default;
};
// Bytes 6, 5, 4, 3, 2, 1 of the eight the module sends.
struct Serial {
    std::array<std::uint8_t, 6> bytes{};
    friend bool operator==(const Serial&, const Serial&) = default;
};
// The name is the one text that the host writes to the module, as UTF-8, and the module keeps its bytes. So
// its text is UTF-8: the received bytes themselves when all of them are well-formed UTF-8, otherwise (a name
// the module got elsewhere) each byte as its Latin-1 character, as for every other text.
struct Name {
    std::string text;
    friend bool operator==(const Name&, const Name&) = default;
};
struct ChannelMessage {
    unsigned index = 0;  // 0..7
    Channel channel;
    friend bool operator==(const ChannelMessage&, const ChannelMessage&) = default;
};
struct WatchdogMessage {
    Watchdog watchdog;
    friend bool operator==(const WatchdogMessage&, const WatchdogMessage&) = default;
};
struct Inputs {
    std::uint8_t mask = 0;
    friend bool operator==(const Inputs&, const Inputs&) = default;
};
struct Outputs {
    std::uint8_t mask = 0;
    friend bool operator==(const Outputs&, const Outputs&) = default;
};
struct Alive {
    friend bool operator==(const Alive&, const Alive&) = default;
};
// A line starting with an ASCII character that is no reply letter; it causes no event.
struct Unknown {
    char character = 0;
    friend bool operator==(const Unknown&, const Unknown&) = default;
};

using ModuleMessage =
    std::variant<Identity, Version, Serial, Name, ChannelMessage, WatchdogMessage, Inputs, Outputs, Alive, Unknown>;

// One line without CR or LF. Never fails by other means than the returned error.
Result<ModuleMessage, ProtocolError> parse_module_line(std::string_view latin1_line);

}  // namespace relvo::protocol
