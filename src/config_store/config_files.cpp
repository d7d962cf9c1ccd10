/*
 * Performs the file operations behind the configuration store. Each operation validates the name
 * first, so a refused name never reaches the disk, and then builds its path inside the given
 * directory. Reading and deleting look the path up with stat, which tells a missing file
 * (config_not_found) apart from any other failure (config_io). Writing creates a missing
 * directory, forces version 1, applies the size bound that reading uses, and hands the text to
 * replace_file_atomically.
 */
#include "config_store/config_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/whole_file.hpp"
#include "config_store/config_name.hpp"
#include "config_store/file_io.hpp"

namespace relvo::config_store {

namespace {

// Keeps absence apart from errors, so callers can answer config_not_found for it and config_io for
// every other failed lookup.
enum class Presence { Present, Absent };

// Whether the path names something, following links. Only "no such file" is absence: any other failure to
// look it up (a link that leads to itself, a folder that may not be searched, a failing disk) is an error
// of its own, not a sign that the file is not there.
Result<Presence, IoError> look_up(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        return Presence::Present;
    }
    // errno is read straight after stat, before another call could overwrite it.
    if (errno == ENOENT) {
        return Presence::Absent;
    }
    return err(IoError::from_errno(errno));
}

}  // namespace

// The bound is the one read_whole_file applies when loading, so a text one byte over
// MAX_CONFIG_FILE_SIZE gets the same EFBIG a read of that file would give.
Result<void, IoError> check_config_file_size(std::uint64_t byte_count) {
    if (byte_count > MAX_CONFIG_FILE_SIZE) {
        return err(IoError::from_errno(EFBIG));
    }
    return {};
}

Result<protocol::StoredConfig, protocol::ConfigStoreError> read_config_file(const std::filesystem::path& directory,
                                                                            std::string_view name) {
    // The validated form, not the raw argument, names both the file and a not-found error.
    auto trimmed = validate_config_name(name);
    if (!trimmed) {
        return err(std::move(trimmed).error());
    }
    const auto path = directory / config_file_name(*trimmed);
    // Looked up before reading, so a missing file reports the name instead of an I/O error on the
    // path.
    const auto presence = look_up(path);
    if (!presence) {
        return err(protocol::ConfigStoreError{protocol::ConfigIo{path, presence.error()}});
    }
    if (*presence == Presence::Absent) {
        return err(protocol::ConfigStoreError{protocol::ConfigNotFound{std::move(trimmed).value()}});
    }
    // If the file vanishes between the stat and this read, the failure shows as config_io, not
    // config_not_found.
    auto content = read_whole_file(path, MAX_CONFIG_FILE_SIZE);
    if (!content) {
        return err(protocol::ConfigStoreError{protocol::ConfigIo{path, std::move(content).error()}});
    }
    auto config = protocol::stored_config_from_json_text(*content);
    if (!config) {
        return err(protocol::ConfigStoreError{protocol::ConfigParse{path, std::move(config).error()}});
    }
    return std::move(config).value();
}

Result<void, protocol::ConfigStoreError> write_config_file(const std::filesystem::path& directory,
                                                           std::string_view name,
                                                           const protocol::StoredConfig& config) {
    auto trimmed = validate_config_name(name);
    if (!trimmed) {
        return err(std::move(trimmed).error());
    }
    // A lookup failure other than absence stops the save; only a directory that is truly missing
    // gets created.
    const auto directory_presence = look_up(directory);
    if (!directory_presence) {
        return err(protocol::ConfigStoreError{protocol::ConfigIo{directory, directory_presence.error()}});
    }
    if (*directory_presence == Presence::Absent) {
        std::error_code error;
        // Parent folders are created as well; a directory that already exists is left alone.
        std::filesystem::create_directories(directory, error);
        if (error) {
            return err(protocol::ConfigStoreError{protocol::ConfigIo{directory, IoError::from_error_code(error)}});
        }
    }
    const auto path = directory / config_file_name(*trimmed);
    // Copied, so the caller's config keeps whatever version it had.
    protocol::StoredConfig record = config;
    record.version = 1;  // every saved file holds version 1, whatever the given one was
    const std::string text = protocol::stored_config_to_pretty_json(record);
    // A file that would not be read back is not written: the old one stays whole.
    if (auto size = check_config_file_size(text.size()); !size) {
        return err(protocol::ConfigStoreError{protocol::ConfigIo{path, std::move(size).error()}});
    }
    if (auto written = replace_file_atomically(path, text); !written) {
        return err(protocol::ConfigStoreError{protocol::ConfigIo{path, std::move(written).error()}});
    }
    return {};
}

Result<void, protocol::ConfigStoreError> delete_config_file(const std::filesystem::path& directory,
                                                            std::string_view name) {
    auto trimmed = validate_config_name(name);
    if (!trimmed) {
        return err(std::move(trimmed).error());
    }
    const auto path = directory / config_file_name(*trimmed);
    // stat follows links, so a link whose target is missing counts as absent.
    const auto presence = look_up(path);
    if (!presence) {
        return err(protocol::ConfigStoreError{protocol::ConfigIo{path, presence.error()}});
    }
    if (*presence == Presence::Absent) {
        return err(protocol::ConfigStoreError{protocol::ConfigNotFound{std::move(trimmed).value()}});
    }
    // unlink removes the directory entry itself, so for a link only the link goes and its target
    // stays; a directory at this path fails here with config_io.
    if (::unlink(path.c_str()) != 0) {
        return err(protocol::ConfigStoreError{protocol::ConfigIo{path, IoError::from_errno(errno)}});
    }
    return {};
}

}  // namespace relvo::config_store
