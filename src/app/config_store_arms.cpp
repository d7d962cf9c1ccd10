/*
 * The configuration-store commands as dispatcher arms. Each arm reads its page arguments in a
 * fixed order, runs the command body, and turns the outcome into an Answer. An argument that is
 * missing or the wrong shape is rejected as a plain JSON string. A failed body is rejected with
 * its error's payload object. Success resolves to compact JSON or to null. The synchronous arms
 * answer on the window thread, while export and import are coroutines that co_await their command
 * first and then convert its outcome the same way.
 */
#include "app/config_store_arms.hpp"

#include <optional>

#include "commands/config_commands.hpp"
#include "commands/config_matching.hpp"
#include "commands/transfer_commands.hpp"
#include "config_store/config_list.hpp"
#include "presets/presets.hpp"
#include "protocol/arguments.hpp"
#include "protocol/command_error.hpp"

namespace relvo::app::arms {

namespace {

// This helper serves the bodies that return no value: a failure becomes the error's payload
// object, and a success becomes the JSON null.
Answer null_or_error(Result<void, protocol::CommandError> outcome) {
    if (!outcome) {
        return reject_error(std::move(outcome).error());
    }
    return resolve_null();
}

// An import's answer: the configuration in compact JSON, or null for a cancelled dialog.
Answer config_or_null(Result<std::optional<protocol::StoredConfig>, protocol::CommandError> outcome) {
    if (!outcome) {
        return reject_error(std::move(outcome).error());
    }
    // There are three outcomes here: an error, an empty optional (the dialog was cancelled), or a
    // configuration. Only the error rejects; a cancelled dialog resolves to null.
    if (!outcome->has_value()) {
        return resolve_null();
    }
    return resolve_json(protocol::stored_config_to_json(**outcome));
}

}  // namespace

// Answer: [{"name":…,"saved_at_ms":… or null}, …], newest first.
Answer list_configs(const shell::Invocation& invocation) {
    // The JSON conversion returns a Result of its own, so a failure while listing or while
    // converting is rejected through the same path.
    auto answer = config_store::config_list_to_json(commands::list_configs(*invocation.app));
    if (!answer) {
        return reject_error(std::move(answer).error());
    }
    return resolve_json(std::move(answer).value());
}

Answer save_config(const shell::Invocation& invocation) {
    // The name is read before the configuration, so when both arguments are bad, only the missing
    // or ill-shaped name is reported.
    auto name = protocol::read_string_argument(invocation.args, invocation.command, "name");
    if (!name) {
        return reject_text(name.error());
    }
    // The configuration argument is parsed only after the name has been read successfully.
    auto config = protocol::read_config_argument(invocation.args, invocation.command);
    if (!config) {
        return reject_text(config.error());
    }
    return null_or_error(commands::save_config(*invocation.app, *name, *config));
}

// Answer: the configuration, compact.
Answer load_config(const shell::Invocation& invocation) {
    auto name = protocol::read_string_argument(invocation.args, invocation.command, "name");
    if (!name) {
        return reject_text(name.error());
    }
    auto config = commands::load_config(*invocation.app, *name);
    if (!config) {
        return reject_error(std::move(config).error());
    }
    return resolve_json(protocol::stored_config_to_json(*config));
}

Answer delete_config(const shell::Invocation& invocation) {
    auto name = protocol::read_string_argument(invocation.args, invocation.command, "name");
    if (!name) {
        return reject_text(name.error());
    }
    return null_or_error(commands::delete_config(*invocation.app, *name));
}

// Answer: [{"name":"default","label":"Default"}, …]; never fails.
Answer list_presets(const shell::Invocation&) {
    return resolve_json(presets::preset_list_to_json(presets::list_presets()));
}

// Answer: the preset's configuration, compact.
Answer load_preset(const shell::Invocation& invocation) {
    auto name = protocol::read_string_argument(invocation.args, invocation.command, "name");
    if (!name) {
        return reject_text(name.error());
    }
    auto config = presets::load_preset(*name);
    if (!config) {
        return reject_error(std::move(config).error());
    }
    return resolve_json(protocol::stored_config_to_json(*config));
}

// Answer: ["Default","Kitchen", …], preset titles first.
Answer find_matching_configs(const shell::Invocation& invocation) {
    auto channels = protocol::read_channels_argument(invocation.args, invocation.command);
    if (!channels) {
        return reject_text(channels.error());
    }
    // The watchdog is read only once the channels are valid, so the first bad argument is the only
    // one reported.
    auto watchdog = protocol::read_watchdog_argument(invocation.args, invocation.command);
    if (!watchdog) {
        return reject_text(watchdog.error());
    }
    auto names = commands::find_matching_configs(*invocation.app, *channels, *watchdog);
    if (!names) {
        return reject_error(std::move(names).error());
    }
    return resolve_json(commands::matching_names_to_json(*names));
}

// Answer: null, after a completed export and after a cancelled dialog alike.
boost::asio::awaitable<Answer> export_config(const shell::Invocation& invocation) {
    auto name = protocol::read_string_argument(invocation.args, invocation.command, "name");
    if (!name) {
        co_return reject_text(name.error());
    }
    // The name is moved into the command because the arm does not use it again.
    auto exported = co_await commands::export_config(*invocation.app, std::move(*name));
    co_return null_or_error(std::move(exported));
}

boost::asio::awaitable<Answer> import_config(const shell::Invocation& invocation) {
    // This arm reads no arguments. Both imports share config_or_null, so each one resolves to null
    // when its dialog is cancelled.
    auto imported = co_await commands::import_config(*invocation.app);
    co_return config_or_null(std::move(imported));
}

boost::asio::awaitable<Answer> import_legacy_config(const shell::Invocation& invocation) {
    auto imported = co_await commands::import_legacy_config(*invocation.app);
    co_return config_or_null(std::move(imported));
}

}  // namespace relvo::app::arms
