/*
 * Maps each CommandError alternative to an ErrorPayload through one visitor; the display text and
 * the JSON value are both taken from that payload, so they always match.
 */
#include "protocol/command_error.hpp"

namespace relvo::protocol {
namespace {

struct Payload {
    ErrorPayload operator()(const SerialError& e) const { return serial_error_payload(e); }
    ErrorPayload operator()(const ProtocolError& e) const {
        // Protocol errors keep their whole message as detail, while an unresolved directory adds a
        // prefix to the message but keeps only the resolver's text as detail.
        ErrorPayload payload{"internal", protocol_error_display(e), {}};
        payload.values.emplace("detail", payload.message);
        return payload;
    }
    ErrorPayload operator()(const ConfigStoreError& e) const { return config_store_error_payload(e); }
    ErrorPayload operator()(const ConfigDirUnresolved& e) const {
        return {"internal", "could not resolve config directory: " + e.text, {{"detail", e.text}}};
    }
};

}  // namespace

ErrorPayload command_error_payload(const CommandError& error) {
    return std::visit(Payload{}, error);
}

std::string command_error_display(const CommandError& error) {
    return command_error_payload(error).message;
}

json::Value command_error_to_json(const CommandError& error) {
    return error_payload_to_json(command_error_payload(error));
}

json::Value error_to_json_value(CommandError error) {
    return command_error_to_json(error);
}

}  // namespace relvo::protocol
