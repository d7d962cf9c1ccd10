#include "commands/transfer_commands.hpp"

#include <cstdint>
#include <span>

#include "base/whole_file.hpp"
#include "config_store/config_dir.hpp"
#include "config_store/config_files.hpp"
#include "config_store/file_io.hpp"
#include "legacy_config/legacy_config.hpp"
#include "shell/async_file_dialog.hpp"

namespace relvo::commands {

namespace asio = boost::asio;

namespace {

using ImportResult = Result<std::optional<protocol::StoredConfig>, protocol::CommandError>;

protocol::CommandError io_error(const std::filesystem::path& path, IoError error) {
    return protocol::CommandError{protocol::ConfigStoreError{protocol::ConfigIo{path, std::move(error)}}};
}

shell::FileDialogRequest open_dialog(std::string filter_name, std::string extension) {
    return {shell::DialogKind::Open, shell::FileFilter{std::move(filter_name), {std::move(extension)}}, std::nullopt};
}

// What export writes, read before any dialog: a missing configuration fails with config_not_found.
Result<std::string, protocol::CommandError> exported_text(shell::AppHandle& app, std::string_view name) {
    auto directory = config_store::resolve_configs_dir(app);
    if (!directory) {
        return err(std::move(directory).error());
    }
    auto config = config_store::read_config_file(*directory, name);
    if (!config) {
        return err(protocol::CommandError{std::move(config).error()});
    }
    // The stored version is kept: an export is a copy of the file, not a new save.
    return protocol::stored_config_to_pretty_json(config.value());
}

// export_config once its dialog has closed: nothing is written when it was cancelled.
Result<void, protocol::CommandError> export_to_chosen(const std::optional<std::string>& chosen,
                                                      const std::string& text) {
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

// import_config once its dialog has closed.
ImportResult import_chosen_config(const std::optional<std::string>& chosen) {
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

// import_legacy_config once its dialog has closed.
ImportResult import_chosen_legacy_config(const std::optional<std::string>& chosen) {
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

}  // namespace

asio::awaitable<Result<void, protocol::CommandError>> export_config(shell::AppHandle& app, std::string name) {
    auto text = exported_text(app, name);
    if (!text) {
        co_return err(std::move(text).error());
    }
    // Proposed with the name exactly as the page passed it, surrounding spaces included.
    std::string proposed = name + ".json";
    shell::FileDialogRequest request{shell::DialogKind::Save, shell::FileFilter{"JSON", {"json"}}, std::move(proposed)};
    const auto chosen = co_await shell::async_show_file_dialog(app, std::move(request));
    co_return export_to_chosen(chosen, *text);
}

asio::awaitable<ImportResult> import_config(shell::AppHandle& app) {
    // Named before the co_await: g++ 12 mishandles temporaries inside a co_await expression.
    auto request = open_dialog("JSON", "json");
    const auto chosen = co_await shell::async_show_file_dialog(app, std::move(request));
    co_return import_chosen_config(chosen);
}

asio::awaitable<ImportResult> import_legacy_config(shell::AppHandle& app) {
    // Named before the co_await: g++ 12 mishandles temporaries inside a co_await expression.
    auto request = open_dialog("Legacy config", "cfg");
    const auto chosen = co_await shell::async_show_file_dialog(app, std::move(request));
    co_return import_chosen_legacy_config(chosen);
}

}  // namespace relvo::commands
