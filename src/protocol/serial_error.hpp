// The errors of the serial link with their texts, codes and payloads. Opens no port; the serial layer
// raises these, the dispatcher turns them into the rejection of a command.
#pragma once

#include <string>
#include <variant>

#include "base/io_error.hpp"
#include "json/value.hpp"
#include "protocol/error_payload.hpp"

namespace relvo::protocol {

struct AlreadyConnected {
    std::string port;
    friend bool operator==(const AlreadyConnected&, const AlreadyConnected&) = default;
};
struct NotConnected {
    friend bool operator==(const NotConnected&, const NotConnected&) = default;
};
// detail: the serial-port layer's own text, e.g. "Device or resource busy (os error 16)".
struct CouldNotOpen {
    std::string port;
    std::string detail;
    friend bool operator==(const CouldNotOpen&, const CouldNotOpen&) = default;
};
struct ListPortsFailed {
    std::string detail;
    friend bool operator==(const ListPortsFailed&, const ListPortsFailed&) = default;
};
struct WriteFailed {
    IoError error;
    friend bool operator==(const WriteFailed&, const WriteFailed&) = default;
};

using SerialError = std::variant<AlreadyConnected, NotConnected, CouldNotOpen, ListPortsFailed, WriteFailed>;

// "already connected to COM3", "not connected", "could not open COM3: …", "could not list ports: …",
// "write failed: …".
std::string serial_error_display(const SerialError& error);

// Code = the variant's name; values: port (already_connected, could_not_open), detail (the last three).
ErrorPayload serial_error_payload(const SerialError& error);

json::Value serial_error_to_json(const SerialError& error);

// The value with which a command's call is rejected.
json::Value error_to_json_value(SerialError error);

}  // namespace relvo::protocol
