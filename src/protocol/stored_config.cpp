/*
 * Reads and writes StoredConfig as a JSON object with the fields version, module_name, channels
 * and watchdog. Both readers describe the object with STORED_CONFIG_SHAPE and receive each member
 * as an index into STORED_CONFIG_FIELDS, which the switches map to a field reader. The channel and
 * watchdog readers and writers come from the model's JSON code, and the writers emit the members
 * in that same order.
 */
#include "protocol/stored_config.hpp"

#include <array>

#include "json/reader.hpp"
#include "json/record_reader.hpp"
#include "json/scalar_reader.hpp"
#include "json/writer.hpp"
#include "protocol/model_json.hpp"

namespace relvo::protocol {
namespace {

constexpr std::array<std::string_view, 4> STORED_CONFIG_FIELDS = {"version", "module_name", "channels", "watchdog"};
constexpr json::RecordShape STORED_CONFIG_SHAPE{"StoredConfig", STORED_CONFIG_FIELDS};

// Stores a read value into its field, or passes the read's error message on unchanged and leaves
// the field as it was.
template <class Target, class Source>
Result<void, std::string> assign(Target& target, Result<Source, std::string> read) {
    if (!read) {
        return err(std::move(read).error());
    }
    target = std::move(read).value();
    return {};
}

json::ReadResult<StoredConfig> read_stored_config(json::Reader& reader) {
    StoredConfig config;
    auto read = json::read_record(reader, STORED_CONFIG_SHAPE, [&](std::size_t field) -> json::ReadResult<void> {
        switch (field) {
        case 0: return assign(config.version, json::read_u8(reader));
        case 1: return assign(config.module_name, json::read_string_field(reader));
        case 2: return assign(config.channels, read_channels(reader));
        // Index 3, the watchdog, is the last field and is handled by the default branch, so the
        // switch cases must follow the order of STORED_CONFIG_FIELDS.
        default: return assign(config.watchdog, read_watchdog(reader));
        }
    });
    if (!read) {
        return err(std::move(read).error());
    }
    return config;
}

}  // namespace

Result<StoredConfig, std::string> stored_config_from_json_text(std::string_view text) {
    return json::read_document(text, read_stored_config);
}

Result<StoredConfig, std::string> stored_config_from_json_value(const json::Value& value) {
    StoredConfig config;
    auto read = json::record_from_value(value, STORED_CONFIG_SHAPE,
                                        [&](std::size_t field, const json::Value& member) -> Result<void, std::string> {
                                            switch (field) {
                                            case 0: return assign(config.version, json::u8_from_value(member));
                                            case 1: return assign(config.module_name, json::string_from_value(member));
                                            case 2: return assign(config.channels, channels_from_json_value(member));
                                            default: return assign(config.watchdog, watchdog_from_json_value(member));
                                            }
                                        });
    if (!read) {
        return err(std::move(read).error());
    }
    return config;
}

// Appends to out, so a caller can embed the configuration in a larger text. The version is written
// as a number rather than as the character a uint8_t would print as.
void stored_config_to_json(std::string& out, const StoredConfig& config) {
    out += "{\"version\":";
    out += std::to_string(config.version);
    out += ",\"module_name\":";
    json::write_string(out, config.module_name);
    out += ",\"channels\":";
    channels_to_json(out, config.channels);
    out += ",\"watchdog\":";
    watchdog_to_json(out, config.watchdog);
    out += '}';
}

std::string stored_config_to_json(const StoredConfig& config) {
    std::string out;
    // The reserve only avoids regrowth; the output is not limited to 1024 bytes.
    out.reserve(1024);
    stored_config_to_json(out, config);
    return out;
}

std::string stored_config_to_pretty_json(const StoredConfig& config) {
    std::string out;
    out.reserve(2048);
    out += "{\n  \"version\": ";
    out += std::to_string(config.version);
    out += ",\n  \"module_name\": ";
    json::write_string(out, config.module_name);
    out += ",\n  \"channels\": ";
    channels_to_pretty_json(out, config.channels, 1);
    out += ",\n  \"watchdog\": ";
    watchdog_to_pretty_json(out, config.watchdog, 1);
    out += "\n}";
    return out;
}

}  // namespace relvo::protocol
