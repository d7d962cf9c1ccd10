// The JSON texts of the three built-in presets, in the layout of a configuration file. Only text: the
// table that reads them is in presets.hpp.
#pragma once

#include <string_view>

namespace relvo::presets {

extern const std::string_view DEFAULT_PRESET_JSON;
extern const std::string_view ALL_DIRECT_PRESET_JSON;
extern const std::string_view TIMED_DEMO_PRESET_JSON;

}  // namespace relvo::presets
