/*
 * Runs the configuration store's four commands against the configurations directory. Each one
 * resolves the directory through the shell handle, hands it with the name to one config_store
 * operation, and passes a store error on inside a CommandError without changing it. The directory
 * is resolved anew on every call, and nothing is kept between calls.
 */
#include "commands/config_commands.hpp"

#include "config_store/config_dir.hpp"
#include "config_store/config_files.hpp"

namespace relvo::commands {

namespace {

// A store error reaches the page inside the config variant, keeping its code and values.
protocol::CommandError wrap(protocol::ConfigStoreError error) {
    return protocol::CommandError{std::move(error)};
}

}  // namespace

Result<std::vector<config_store::ConfigInfo>, protocol::CommandError> list_configs(const shell::AppHandle& app) {
    auto directory = config_store::resolve_configs_dir(app);
    if (!directory) {
        // Already a CommandError, so it is passed on as is; only store errors go through wrap.
        return err(std::move(directory).error());
    }
    auto listed = config_store::list_config_files(*directory);
    if (!listed) {
        return err(wrap(std::move(listed).error()));
    }
    // The entries are moved out in the order the store listed them.
    return std::move(listed).value();
}

Result<void, protocol::CommandError> save_config(const shell::AppHandle& app, std::string_view name,
                                                 const protocol::StoredConfig& config) {
    // Resolved before the name is looked at, so when the data folder cannot be found even a name
    // the rules would refuse fails with config_dir_unresolved.
    auto directory = config_store::resolve_configs_dir(app);
    if (!directory) {
        return err(std::move(directory).error());
    }
    // write_config_file creates the directory when it is absent, so the first save into a fresh
    // data folder succeeds.
    if (auto written = config_store::write_config_file(*directory, name, config); !written) {
        return err(wrap(std::move(written).error()));
    }
    return {};
}

Result<protocol::StoredConfig, protocol::CommandError> load_config(const shell::AppHandle& app, std::string_view name) {
    auto directory = config_store::resolve_configs_dir(app);
    if (!directory) {
        return err(std::move(directory).error());
    }
    // A name that is not on disk comes back as config_not_found, not as an I/O error.
    auto config = config_store::read_config_file(*directory, name);
    if (!config) {
        return err(wrap(std::move(config).error()));
    }
    return std::move(config).value();
}

Result<void, protocol::CommandError> delete_config(const shell::AppHandle& app, std::string_view name) {
    auto directory = config_store::resolve_configs_dir(app);
    if (!directory) {
        return err(std::move(directory).error());
    }
    // A missing file fails here as config_not_found; deleting the same name twice fails the second
    // time.
    if (auto removed = config_store::delete_config_file(*directory, name); !removed) {
        return err(wrap(std::move(removed).error()));
    }
    return {};
}

}  // namespace relvo::commands
