// Reads, writes and removes one named configuration file in the configurations directory, applying the
// name rules first. Every call looks at the disk afresh; nothing is cached and no file stays open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/io_error.hpp"
#include "base/result.hpp"
#include "protocol/config_store_error.hpp"
#include "protocol/stored_config.hpp"

namespace relvo::config_store {

// The largest configuration file that is read or written, in bytes: 1 MiB. A saved configuration is 114
// lines of fixed layout around its module name, 1,713 bytes with the name "Default" and about 2 KB with any
// real one; the bound leaves room for a module name of about a million characters, or any comment a
// hand-edited file may carry, and such a file is still read and parsed in a few milliseconds on the window
// thread, where loading and matching read the files.
inline constexpr std::size_t MAX_CONFIG_FILE_SIZE = std::size_t{1} << 20;

// Nothing for a configuration file of `byte_count` bytes that is read back; EFBIG ("File too large (os error
// 27)") for a larger one, which is never written.
Result<void, IoError> check_config_file_size(std::uint64_t byte_count);

// The configuration held in "<trimmed name>.json", with its stored version. Fails with the name rules'
// errors, config_not_found (there is no such file), config_io (the file cannot be looked up, e.g. a link
// that leads to itself, or cannot be read, e.g. it is a directory, or a named pipe or a device, which are
// refused before anything is read or waited for, or it is larger than MAX_CONFIG_FILE_SIZE, refused by its
// size) or config_parse (the content is no configuration; the text carries the position).
Result<protocol::StoredConfig, protocol::ConfigStoreError> read_config_file(const std::filesystem::path& directory,
                                                                            std::string_view name);

// Writes the configuration as "<trimmed name>.json" with version 1, replacing an older file of that name
// atomically. Creates the directory (and the ones above it) when it does not exist; fails with the name
// rules' errors, config_io on the directory (cannot be looked up or created) or on the file (cannot be
// written, or would be larger than MAX_CONFIG_FILE_SIZE and so could not be read back: nothing is written).
Result<void, protocol::ConfigStoreError> write_config_file(const std::filesystem::path& directory,
                                                           std::string_view name, const protocol::StoredConfig& config);

// Removes "<trimmed name>.json"; the directory stays. Fails with the name rules' errors, config_not_found
// (there is no such file) or config_io (the file cannot be looked up, or cannot be removed, e.g. it is a
// directory).
Result<void, protocol::ConfigStoreError> delete_config_file(const std::filesystem::path& directory,
                                                            std::string_view name);

}  // namespace relvo::config_store
