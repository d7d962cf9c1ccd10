// The three built-in presets: the table (built once per process on first use, read-only afterwards), the
// list that list_presets answers and the lookup of load_preset. Presets are never read from or written to disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "presets/preset_error.hpp"
#include "protocol/stored_config.hpp"

namespace relvo::presets {

struct Preset {
    protocol::StoredConfig config;
    std::string name;   // the id load_preset looks for, e.g. "all-direct"
    std::string label;  // the title shown to the user, e.g. "All Direct"
};

struct PresetInfo {
    std::string name;
    std::string label;
    friend bool operator==(const PresetInfo&, const PresetInfo&) = default;
};

// Reads the three preset texts in table order. A text that cannot be read ends the program with
// "preset JSON must be valid"; the texts are part of the program, so a correct build never does.
std::vector<Preset> build_preset_table();

// The one table of the process, built by the first caller; concurrent first callers wait for it.
const std::vector<Preset>& preset_table();

PresetInfo preset_info_from_preset(const Preset& preset);

// One entry per preset, in table order: "default", "all-direct", "timed-demo".
std::vector<PresetInfo> list_presets();

// A copy of the configuration of the preset whose id equals the name byte for byte (no trimming, no case
// folding), or preset_not_found with the name as given.
Result<protocol::StoredConfig, PresetError> load_preset(std::string_view name);

// {"name":…,"label":…}
void preset_info_to_json(std::string& out, const PresetInfo& info);

// The answer of list_presets: [{"name":…,"label":…},…] without white space.
std::string preset_list_to_json(const std::vector<PresetInfo>& infos);

}  // namespace relvo::presets
