// Readers of the command arguments that the page sends (one JSON object of named members). Each yields
// the value or the complete plain-text rejection of the call:
// "invalid args `{key}` for command `{command}`: {reason}", where a missing key gives the reason
// "command {command} missing required key {key}". Arguments that are no object count as having no keys.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/value.hpp"
#include "protocol/model.hpp"
#include "protocol/stored_config.hpp"

namespace relvo::protocol {

// The rejection text for one argument.
std::string argument_rejection(std::string_view command, std::string_view key, std::string_view reason);

// A string under `key` ("port", "name").
Result<std::string, std::string> read_string_argument(const json::Value& args, std::string_view command,
                                                      std::string_view key);
// Exactly CHANNEL_COUNT channels under "channels".
Result<ChannelList, std::string> read_channels_argument(const json::Value& args, std::string_view command);
// A watchdog in object or array form under "watchdog".
Result<Watchdog, std::string> read_watchdog_argument(const json::Value& args, std::string_view command);
// Exactly CHANNEL_COUNT booleans under "dirty": which channels to send.
Result<std::array<bool, CHANNEL_COUNT>, std::string> read_dirty_argument(const json::Value& args,
                                                                         std::string_view command);
// A stored configuration under "config".
Result<StoredConfig, std::string> read_config_argument(const json::Value& args, std::string_view command);

}  // namespace relvo::protocol
