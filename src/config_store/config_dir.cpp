/*
 * Joins the application-data folder that the shell resolves with "configs"; when that folder
 * cannot be resolved, the resolver's error becomes config_dir_unresolved.
 */
#include "config_store/config_dir.hpp"

namespace relvo::config_store {

Result<std::filesystem::path, protocol::CommandError> resolve_configs_dir(const shell::AppHandle& app) {
    auto data_dir = app.app_data_dir();
    if (!data_dir) {
        return err(protocol::CommandError{protocol::ConfigDirUnresolved{std::move(data_dir).error()}});
    }
    return std::move(data_dir).value() / "configs";
}

}  // namespace relvo::config_store
