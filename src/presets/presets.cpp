/*
 * Builds the preset table by parsing each embedded JSON text once, then serves listing and lookup
 * from that cached table. list_presets and load_preset both walk preset_table in the order of the
 * sources array, and preset_list_to_json writes the listing with no white space.
 */
#include "presets/presets.hpp"

#include <cstdio>
#include <cstdlib>

#include "json/writer.hpp"
#include "presets/preset_texts.hpp"

namespace relvo::presets {

namespace {

struct PresetSource {
    std::string_view json_text;
    std::string_view name;
    std::string_view label;
};

[[noreturn]] void fail_invalid_preset() {
    std::fputs("preset JSON must be valid\n", stderr);
    std::abort();
}

}  // namespace

std::vector<Preset> build_preset_table() {
    // This order is the order of list_presets and of the lookup; if two names were equal,
    // load_preset would always return the first.
    const PresetSource sources[] = {
        {DEFAULT_PRESET_JSON, "default", "Default"},
        {ALL_DIRECT_PRESET_JSON, "all-direct", "All Direct"},
        {TIMED_DEMO_PRESET_JSON, "timed-demo", "8 Down Demo"},
    };
    std::vector<Preset> table;
    table.reserve(std::size(sources));
    for (const auto& source : sources) {
        auto config = protocol::stored_config_from_json_text(source.json_text);
        // A parse failure aborts instead of returning an error, because the texts are built into
        // the program and cannot change at run time.
        if (!config) {
            fail_invalid_preset();
        }
        table.push_back(Preset{std::move(config).value(), std::string(source.name), std::string(source.label)});
    }
    return table;
}

const std::vector<Preset>& preset_table() {
    // Initialised once, under the language's guard for local statics.
    static const std::vector<Preset> TABLE = build_preset_table();
    return TABLE;
}

PresetInfo preset_info_from_preset(const Preset& preset) {
    return PresetInfo{preset.name, preset.label};
}

std::vector<PresetInfo> list_presets() {
    std::vector<PresetInfo> infos;
    for (const auto& preset : preset_table()) {
        infos.push_back(preset_info_from_preset(preset));
    }
    return infos;
}

Result<protocol::StoredConfig, PresetError> load_preset(std::string_view name) {
    for (const auto& preset : preset_table()) {
        if (preset.name == name) {
            // The Result is built from a const reference, so callers get a copy and can change it
            // without touching the shared table.
            return preset.config;
        }
    }
    return err(PresetError{PresetNotFound{std::string(name)}});
}

void preset_info_to_json(std::string& out, const PresetInfo& info) {
    out += "{\"name\":";
    json::write_string(out, info.name);
    out += ",\"label\":";
    json::write_string(out, info.label);
    out += '}';
}

std::string preset_list_to_json(const std::vector<PresetInfo>& infos) {
    std::string out = "[";
    for (std::size_t index = 0; index < infos.size(); ++index) {
        // A comma goes before every entry but the first, so an empty list gives "[]" and one entry
        // gives no comma.
        if (index != 0) {
            out += ',';
        }
        preset_info_to_json(out, infos[index]);
    }
    out += ']';
    return out;
}

}  // namespace relvo::presets
