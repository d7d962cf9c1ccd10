// The bodies of export_config, import_config and import_legacy_config: configurations to and from files
// anywhere on the disk, through the shell's native file dialogs. Each is a task on the runtime that awaits its
// dialog: no worker is held while the user chooses, and the file is read or written once the dialog has
// closed. Imports only answer the configuration; nothing is saved or sent.
// A chosen path that is no regular file (a named pipe, a device) fails an import with config_io at once.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/result.hpp"
#include "protocol/command_error.hpp"
#include "protocol/stored_config.hpp"
#include "shell/app_handle.hpp"

namespace relvo::commands {

// Reads the saved configuration (before any dialog: a missing one fails with config_not_found), then asks
// for a target with the save dialog "JSON"/"json" proposing "<name as given>.json", and writes the file
// in the saved layout with the stored version kept. Answers null on success and on cancel alike.
boost::asio::awaitable<Result<void, protocol::CommandError>> export_config(shell::AppHandle& app, std::string name);

// Open dialog "JSON"/"json"; the file is read by the reader that loads saved files. Nothing (answer null)
// when the user cancels.
boost::asio::awaitable<Result<std::optional<protocol::StoredConfig>, protocol::CommandError>> import_config(
    shell::AppHandle& app);

// Open dialog "Legacy config"/"cfg"; the file's bytes are converted from the old 985-byte format. A
// refused image fails with config_io on the chosen path, the converter's message as its text. A file whose
// size is not 985 bytes fails so on its size alone, before it is read.
boost::asio::awaitable<Result<std::optional<protocol::StoredConfig>, protocol::CommandError>> import_legacy_config(
    shell::AppHandle& app);

}  // namespace relvo::commands
