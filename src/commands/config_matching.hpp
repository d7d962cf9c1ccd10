// The body of find_matching_configs: which built-in presets and which saved configurations hold exactly
// the given channels and watchdog. Only reads; nothing is cached, so every call reads every saved file.
#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"
#include "protocol/command_error.hpp"
#include "protocol/model.hpp"
#include "shell/app_handle.hpp"

namespace relvo::commands {

// The matching presets' titles in table order, then the matching saved names in list order (newest
// first), without de-duplication. Channels and watchdog are compared field by field, unused times and
// negate bits included; module name and version are not compared. A saved file that cannot be read or
// parsed, or whose listed name the name rules refuse, is skipped silently. Fails only when the directory
// cannot be resolved or exists but cannot be listed; then the preset titles are dropped as well.
Result<std::vector<std::string>, protocol::CommandError> find_matching_configs(const shell::AppHandle& app,
                                                                               const protocol::ChannelList& channels,
                                                                               const protocol::Watchdog& watchdog);

// ["Default","Kitchen"] without white space; [] when nothing matched.
std::string matching_names_to_json(const std::vector<std::string>& names);

}  // namespace relvo::commands
