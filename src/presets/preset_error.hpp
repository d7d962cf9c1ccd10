// The one error of load_preset, its text, its payload and the JSON value with which the call is rejected.
// Looks nothing up itself.
#pragma once

#include <string>
#include <variant>

#include "json/value.hpp"
#include "protocol/error_payload.hpp"

namespace relvo::presets {

// No preset has this id; the name is kept exactly as the caller gave it.
struct PresetNotFound {
    std::string name;
    friend bool operator==(const PresetNotFound&, const PresetNotFound&) = default;
};

using PresetError = std::variant<PresetNotFound>;

// "preset \"x\" not found": the name in quoted form.
std::string preset_error_display(const PresetError& error);

// code "preset_not_found", values {"name": the name as plain text}.
protocol::ErrorPayload preset_error_payload(const PresetError& error);

json::Value preset_error_to_json(const PresetError& error);

// Consumes the error; the rejection value of a failed load_preset.
json::Value error_to_json_value(PresetError error);

}  // namespace relvo::presets
