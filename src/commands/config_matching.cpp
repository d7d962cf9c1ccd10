/*
 * Collects the names of the configurations whose channels and watchdog equal the given ones. It
 * checks the built-in presets from the preset table first, then every file listed in the
 * configurations directory, each read and parsed again. A separate function writes the resulting
 * names as a compact JSON array of strings.
 */
#include "commands/config_matching.hpp"

#include "config_store/config_dir.hpp"
#include "config_store/config_files.hpp"
#include "config_store/config_list.hpp"
#include "json/writer.hpp"
#include "presets/presets.hpp"

namespace relvo::commands {

namespace {

// Both parts must be equal; a difference in either one rejects the candidate.
bool matches(const protocol::StoredConfig& candidate, const protocol::ChannelList& channels,
             const protocol::Watchdog& watchdog) {
    return candidate.channels == channels && candidate.watchdog == watchdog;
}

}  // namespace

Result<std::vector<std::string>, protocol::CommandError> find_matching_configs(const shell::AppHandle& app,
                                                                               const protocol::ChannelList& channels,
                                                                               const protocol::Watchdog& watchdog) {
    std::vector<std::string> names;
    for (const auto& info : presets::list_presets()) {
        // Every listed id is in the table, so the lookup cannot fail.
        const auto preset = presets::load_preset(info.name);
        if (preset.ok() && matches(preset.value(), channels, watchdog)) {
            // The preset's label is what the answer shows, not the id it was loaded by, so a
            // preset and a saved file with the same content both appear.
            names.push_back(info.label);
        }
    }

    // Reached only after the presets were checked; failing here returns early, and the preset
    // names gathered so far are thrown away.
    auto directory = config_store::resolve_configs_dir(app);
    if (!directory) {
        return err(std::move(directory).error());
    }
    auto listed = config_store::list_config_files(*directory);
    if (!listed) {
        return err(protocol::CommandError{std::move(listed).error()});
    }
    for (const auto& info : listed.value()) {
        // Read through the same reader as load_config, so a file over the size bound or with bad
        // JSON drops out here instead of failing the command.
        const auto config = config_store::read_config_file(*directory, info.name);
        if (config.ok() && matches(config.value(), channels, watchdog)) {
            // The listed name is used as it stands, not the name as validated by the reader.
            names.push_back(info.name);
        }
    }
    return names;
}

std::string matching_names_to_json(const std::vector<std::string>& names) {
    // For the names "A" and "B" this gives ["A","B"]; for no names it gives "[" followed at once
    // by "]", that is [].
    std::string out = "[";
    for (std::size_t index = 0; index < names.size(); ++index) {
        // The separator is written only before the second and later entries, so there is never a
        // trailing comma.
        if (index != 0) {
            out += ',';
        }
        json::write_string(out, names[index]);
    }
    out += ']';
    return out;
}

}  // namespace relvo::commands
