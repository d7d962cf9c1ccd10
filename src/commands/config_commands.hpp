// The bodies of the store's synchronous commands: list_configs, save_config, load_config and
// delete_config. Each resolves the configurations directory first, then runs one store operation; they
// never touch the module. The dispatcher reads the arguments and writes the answers.
#pragma once

#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "config_store/config_list.hpp"
#include "protocol/command_error.hpp"
#include "protocol/stored_config.hpp"
#include "shell/app_handle.hpp"

namespace relvo::commands {

// Answer: config_store::config_list_to_json of the outcome.
Result<std::vector<config_store::ConfigInfo>, protocol::CommandError> list_configs(const shell::AppHandle& app);

// Answer: null. The file holds version 1 whatever the given version.
Result<void, protocol::CommandError> save_config(const shell::AppHandle& app, std::string_view name,
                                                 const protocol::StoredConfig& config);

// Answer: the configuration in compact JSON, with its stored version.
Result<protocol::StoredConfig, protocol::CommandError> load_config(const shell::AppHandle& app, std::string_view name);

// Answer: null.
Result<void, protocol::CommandError> delete_config(const shell::AppHandle& app, std::string_view name);

}  // namespace relvo::commands
