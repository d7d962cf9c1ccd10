// One complete module configuration as the store keeps it, with its JSON readers (a JSON text, a parsed
// argument value) and writers (compact for answers, pretty for files).
// Nothing here names, saves or lists files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/value.hpp"
#include "protocol/model.hpp"

namespace relvo::protocol {

struct StoredConfig {
    std::uint8_t version = 1;  // readers take any value; saving writes 1
    std::string module_name;   // UTF-8, unchecked
    ChannelList channels{};
    Watchdog watchdog;
    friend bool operator==(const StoredConfig&, const StoredConfig&) = default;
};

// The whole input must be one configuration, optionally surrounded by white space. Errors end with
// " at line {} column {}". A file's bytes and a text held in the program (a preset) read alike: every
// string is checked as UTF-8 whatever the input came from, and any other byte beyond ASCII is no JSON.
Result<StoredConfig, std::string> stored_config_from_json_text(std::string_view text);
// Errors carry no position.
Result<StoredConfig, std::string> stored_config_from_json_value(const json::Value& value);

// {"version":1,"module_name":"…","channels":[…8…],"watchdog":{…}}, one line.
std::string stored_config_to_json(const StoredConfig& config);
void stored_config_to_json(std::string& out, const StoredConfig& config);

// The file layout: two-space indent, LF line ends, no final line end; always 114 lines.
std::string stored_config_to_pretty_json(const StoredConfig& config);

}  // namespace relvo::protocol
