/*
 * Builds the display text, error payload and JSON rejection for PresetError, each taken from the
 * one before it, so the message and the payload always agree.
 */
#include "presets/preset_error.hpp"

#include "text/quoted.hpp"

namespace relvo::presets {

std::string preset_error_display(const PresetError& error) {
    // PresetError has a single alternative, so this std::get always finds it.
    const auto& not_found = std::get<PresetNotFound>(error);
    return "preset " + text::quote_text(not_found.name) + " not found";
}

protocol::ErrorPayload preset_error_payload(const PresetError& error) {
    const auto& not_found = std::get<PresetNotFound>(error);
    return protocol::ErrorPayload{"preset_not_found", preset_error_display(error), {{"name", not_found.name}}};
}

json::Value preset_error_to_json(const PresetError& error) {
    return protocol::error_payload_to_json(preset_error_payload(error));
}

json::Value error_to_json_value(PresetError error) {
    return preset_error_to_json(error);
}

}  // namespace relvo::presets
