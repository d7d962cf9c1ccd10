/*
 * Maps every serial error to one ErrorPayload of code, message and named values through a single
 * visitor. The display text and the JSON form are both derived from that payload, so they cannot
 * drift apart.
 */
#include "protocol/serial_error.hpp"

namespace relvo::protocol {
namespace {

struct Payload {
    ErrorPayload operator()(const AlreadyConnected& e) const {
        return {"already_connected", "already connected to " + e.port, {{"port", e.port}}};
    }
    ErrorPayload operator()(const NotConnected&) const { return {"not_connected", "not connected", {}}; }
    ErrorPayload operator()(const CouldNotOpen& e) const {
        return {
            "could_not_open", "could not open " + e.port + ": " + e.detail, {{"port", e.port}, {"detail", e.detail}}};
    }
    ErrorPayload operator()(const ListPortsFailed& e) const {
        return {"list_ports_failed", "could not list ports: " + e.detail, {{"detail", e.detail}}};
    }
    ErrorPayload operator()(const WriteFailed& e) const {
        // The I/O error is rendered once, so the message and the detail value carry the same text.
        const std::string detail = io_error_text(e.error);
        return {"write_failed", "write failed: " + detail, {{"detail", detail}}};
    }
};

}  // namespace

ErrorPayload serial_error_payload(const SerialError& error) {
    return std::visit(Payload{}, error);
}

std::string serial_error_display(const SerialError& error) {
    return serial_error_payload(error).message;
}

json::Value serial_error_to_json(const SerialError& error) {
    return error_payload_to_json(serial_error_payload(error));
}

// Takes its argument by value and forwards it to serial_error_to_json.
json::Value error_to_json_value(SerialError error) {
    return serial_error_to_json(error);
}

}  // namespace relvo::protocol
