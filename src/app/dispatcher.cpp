#include "app/dispatcher.hpp"

#include <array>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/command_arms.hpp"
#include "app/config_store_arms.hpp"
#include "app/firmware_arms.hpp"
#include "app/module_link_arms.hpp"
#include "protocol/error_payload.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"

namespace relvo::app {

namespace asio = boost::asio;

namespace {

// One command: exactly one of the two arms is set.
struct CommandEntry {
    std::string_view name;
    SyncArm sync = nullptr;
    TaskArm task = nullptr;
};

constexpr CommandEntry at_once(std::string_view name, SyncArm arm) {
    return {name, arm, nullptr};
}
constexpr CommandEntry as_task(std::string_view name, TaskArm arm) {
    return {name, nullptr, arm};
}

// The command names of the application and how each runs. Adding a command is one line here.
constexpr std::array COMMANDS{
    at_once("list_ports", &arms::list_ports),
    as_task("connect", &arms::connect),
    as_task("disconnect", &arms::disconnect),
    as_task("connected_port", &arms::connected_port),
    as_task("ping", &arms::ping),
    as_task("query", &arms::query),
    as_task("read_inputs", &arms::read_inputs),
    as_task("read_outputs", &arms::read_outputs),
    as_task("write_name", &arms::write_name),
    as_task("write_watchdog", &arms::write_watchdog),
    as_task("write_channels", &arms::write_channels),
    at_once("list_configs", &arms::list_configs),
    at_once("save_config", &arms::save_config),
    at_once("load_config", &arms::load_config),
    at_once("delete_config", &arms::delete_config),
    at_once("list_presets", &arms::list_presets),
    at_once("load_preset", &arms::load_preset),
    at_once("find_matching_configs", &arms::find_matching_configs),
    as_task("export_config", &arms::export_config),
    as_task("import_config", &arms::import_config),
    as_task("import_legacy_config", &arms::import_legacy_config),
    as_task("flash_firmware", &arms::flash_firmware),
    at_once("cancel_flash", &arms::cancel_flash),
};

const CommandEntry* find_command(std::string_view name) {
    // Whole name, byte for byte, case-sensitive: no trimming, no prefixes.
    for (const auto& entry : COMMANDS) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

void deliver(shell::Responder& responder, Answer answer) {
    if (answer.resolved) {
        responder.resolve(std::move(answer.json));
    } else {
        responder.reject(std::move(answer.json));
    }
}

// An exception that escapes a body is a bug; the call is still answered, with an internal error, and only that
// call ends: on the window thread as in a task.
std::string internal_rejection(std::string_view command, std::exception_ptr escaped) {
    std::string reason = "unknown exception";
    try {
        std::rethrow_exception(escaped);
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
    }
    const std::string message = "command " + std::string(command) + " failed: " + reason;
    return json::to_compact(
        protocol::error_payload_to_json(protocol::ErrorPayload{"internal", message, {{"detail", message}}}));
}

// The arm and the delivery of its answer, caught as a task's are by its completion. The responder answers once, so
// a delivery that failed after it answered stays the one answer.
void run_sync_arm(SyncArm arm, const shell::Invocation& invocation) {
    try {
        deliver(*invocation.responder, arm(invocation));
    } catch (...) {
        invocation.responder->reject(internal_rejection(invocation.command, std::current_exception()));
    }
}

asio::awaitable<void> run_task_arm(TaskArm arm, shell::Invocation invocation) {
    Answer answer = co_await arm(invocation);
    deliver(*invocation.responder, std::move(answer));
}

}  // namespace

std::string state_not_registered_text(std::string_view state_name, std::string_view command) {
    return "state " + std::string(state_name) + " is not registered for command " + std::string(command);
}

bool dispatch_command(shell::Invocation invocation) {
    const CommandEntry* entry = find_command(invocation.command);
    if (entry == nullptr) {
        return false;
    }
    if (entry->sync != nullptr) {
        run_sync_arm(entry->sync, invocation);
        return true;
    }
    auto responder = invocation.responder;
    auto command = invocation.command;
    auto executor = invocation.app->runtime().executor();
    runtime::spawn(executor, run_task_arm(entry->task, std::move(invocation)),
                   [responder = std::move(responder), command = std::move(command)](std::exception_ptr escaped) {
                       responder->reject(internal_rejection(command, escaped));
                   });
    return true;
}

}  // namespace relvo::app
