// Finds the configurations directory: the application-data folder that the shell resolves, joined with
// "configs". Creates and examines nothing on disk.
#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "protocol/command_error.hpp"
#include "shell/app_handle.hpp"

namespace relvo::config_store {

// config_dir_unresolved with the resolver's own text when the application-data folder cannot be found.
Result<std::filesystem::path, protocol::CommandError> resolve_configs_dir(const shell::AppHandle& app);

}  // namespace relvo::config_store
