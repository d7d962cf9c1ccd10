#include "commands/transfer_commands.hpp"

#include <cstdint>
#include <span>

#include "base/whole_file.hpp"
#include "config_store/config_dir.hpp"
#include "config_store/config_files.hpp"
#include "config_store/file_io.hpp"
#include "legacy_config/legacy_config.hpp"

namespace relvo::commands {

namespace {

protocol::CommandError io_error(const std::filesystem::path& path, IoError error) {
    return protocol::CommandError{protocol::ConfigStoreError{protocol::ConfigIo{path, std::move(error)}}};
}

shell::FileDialogRequest open_dialog(std::string filter_name, std::string extension) {
    return {shell::DialogKind::Open, shell::FileFilter{std::move(filter_name), {std::move(extension)}}, std::nullopt};
}

}  // namespace

Result<void, protocol::CommandError> export_config(shell::AppHandle& app, std::string_view name) {
    auto directory = config_store::resolve_configs_dir(app);
    if (!directory) {
        return err(std::move(directory).error());
    }
    auto config = config_store::read_config_file(*directory, name);
    if (!config) {
        return err(protocol::CommandError{std::move(config).error()});
    }
    // The stored version is kept: an export is a copy of the file, not a new save.
    const std::string text = protocol::stored_config_to_pretty_json(config.value());

    // Proposed with the name exactly as the page passed it, surrounding spaces included.
    std::string proposed(name);
    proposed += ".json";
    const shell::FileDialogRequest request{shell::DialogKind::Save, shell::FileFilter{"JSON", {"json"}},
                                           std::move(proposed)};
    const auto chosen = app.show_file_dialog(request);
    if (!chosen) {
        return {};
    }
    const std::filesystem::path path(*chosen);
    if (auto size = config_store::check_config_file_size(text.size()); !size) {
        return err(io_error(path, std::move(size).error()));
    }
    if (auto written = config_store::write_whole_file(path, text); !written) {
        return err(io_error(path, std::move(written).error()));
    }
    return {};
}

Result<std::optional<protocol::StoredConfig>, protocol::CommandError> import_config(shell::AppHandle& app) {
    const auto chosen = app.show_file_dialog(open_dialog("JSON", "json"));
    if (!chosen) {
        return std::optional<protocol::StoredConfig>{};
    }
    const std::filesystem::path path(*chosen);
    auto content = read_whole_file(path, config_store::MAX_CONFIG_FILE_SIZE);
    if (!content) {
        return err(io_error(path, std::move(content).error()));
    }
    auto config = protocol::stored_config_from_json_text(*content);
    if (!config) {
        return err(
            protocol::CommandError{protocol::ConfigStoreError{protocol::ConfigParse{path, std::move(config).error()}}});
    }
    return std::optional<protocol::StoredConfig>{std::move(config).value()};
}

Result<std::optional<protocol::StoredConfig>, protocol::CommandError> import_legacy_config(shell::AppHandle& app) {
    const auto chosen = app.show_file_dialog(open_dialog("Legacy config", "cfg"));
    if (!chosen) {
        return std::optional<protocol::StoredConfig>{};
    }
    const std::filesystem::path path(*chosen);
    auto file = RegularFile::open(path);
    if (!file) {
        return err(io_error(path, std::move(file).error()));
    }
    // A file of the wrong size is refused by its size alone, before a byte of it is read: a huge one
    // would otherwise be read whole into memory first.
    if (auto size = legacy_config::check_legacy_image_size(file->size()); !size) {
        return err(io_error(path, IoError::with_message(io_kind::INVALID_DATA, std::move(size).error())));
    }
    auto content = file->read_all(legacy_config::LEGACY_IMAGE_SIZE);
    if (!content) {
        return err(io_error(path, std::move(content).error()));
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(content->data()), content->size());
    auto config = legacy_config::parse_legacy_config(bytes);
    if (!config) {
        return err(io_error(path, IoError::with_message(io_kind::INVALID_DATA, std::move(config).error())));
    }
    return std::optional<protocol::StoredConfig>{std::move(config).value()};
}

}  // namespace relvo::commands
