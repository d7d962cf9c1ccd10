// The dispatcher's arms of the configuration storage: the store, the presets, the matching and the
// export and import commands. Each reads its page keys from the invocation and turns the body's outcome
// into an Answer.
#pragma once

#include "app/command_arms.hpp"

namespace relvo::app::arms {

Answer list_configs(const shell::Invocation& invocation);
Answer save_config(const shell::Invocation& invocation);
Answer load_config(const shell::Invocation& invocation);
Answer delete_config(const shell::Invocation& invocation);
Answer list_presets(const shell::Invocation& invocation);
Answer load_preset(const shell::Invocation& invocation);
Answer find_matching_configs(const shell::Invocation& invocation);

// These wait for a file dialog, which blocks the runtime worker they run on until it closes.
boost::asio::awaitable<Answer> export_config(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> import_config(const shell::Invocation& invocation);
boost::asio::awaitable<Answer> import_legacy_config(const shell::Invocation& invocation);

}  // namespace relvo::app::arms
