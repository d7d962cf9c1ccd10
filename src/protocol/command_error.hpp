// The error of the commands that can fail in more than one layer: a serial, protocol or store error,
// or an unresolved configuration directory. Wrapped errors keep their own code and values.
#pragma once

#include <string>
#include <variant>

#include "json/value.hpp"
#include "protocol/config_store_error.hpp"
#include "protocol/error_payload.hpp"
#include "protocol/protocol_error.hpp"
#include "protocol/serial_error.hpp"

namespace relvo::protocol {

// text: the path resolver's own failure text.
struct ConfigDirUnresolved {
    std::string text;
    friend bool operator==(const ConfigDirUnresolved&, const ConfigDirUnresolved&) = default;
};

using CommandError = std::variant<SerialError, ProtocolError, ConfigStoreError, ConfigDirUnresolved>;

std::string command_error_display(const CommandError& error);

// serial and config: the wrapped error's payload unchanged; protocol: "internal" with the whole message
// as "detail"; config_dir_unresolved: "internal" with only the resolver's text as "detail".
ErrorPayload command_error_payload(const CommandError& error);

json::Value command_error_to_json(const CommandError& error);

// The value with which a command's call is rejected.
json::Value error_to_json_value(CommandError error);

}  // namespace relvo::protocol
