// Lists the stored configurations of a directory with their last-write times, newest first, and writes the
// list as the answer of list_configs. Opens no file: names and times come from the directory alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "protocol/command_error.hpp"
#include "protocol/config_store_error.hpp"

namespace relvo::config_store {

struct ConfigInfo {
    std::string name;                          // the file name without its final ".json"
    std::optional<std::uint64_t> saved_at_ms;  // last write, ms since 1970-01-01 UTC; none before 1970
    friend bool operator==(const ConfigInfo&, const ConfigInfo&) = default;
};

// The entries "<stem>.json" of the directory (extension compared exactly; the stem must be valid UTF-8;
// files and directories alike, but no named pipe, device or socket, nor a link to one; the stem is not held
// against the name rules), sorted by sort_config_infos.
// A directory that does not exist (or whose metadata cannot be read) gives the empty list; one that exists
// but cannot be opened for listing gives config_io with the directory's path. Entries the listing cannot
// deliver are skipped.
Result<std::vector<ConfigInfo>, protocol::ConfigStoreError> list_config_files(const std::filesystem::path& directory);

// Stable sort: entries with a time first, the later time first; equal times, and the undated entries among
// themselves, keep their order.
void sort_config_infos(std::vector<ConfigInfo>& infos);

// Milliseconds since the epoch of a file time given as seconds and nanoseconds since the epoch (the
// nanoseconds 0 to 999,999,999, also for times before 1970), or none when the time lies before 1970.
std::optional<std::uint64_t> milliseconds_since_epoch(std::int64_t seconds, std::int64_t nanoseconds);

// [{"name":…,"saved_at_ms":123|null},…] without white space.
std::string config_infos_to_json(const std::vector<ConfigInfo>& infos);

// The answer of list_configs: the list's JSON text, or its error passed on unchanged.
Result<std::string, protocol::CommandError> config_list_to_json(
    Result<std::vector<ConfigInfo>, protocol::CommandError> outcome);

}  // namespace relvo::config_store
