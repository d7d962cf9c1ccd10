#include "commands/module_commands.hpp"

#include "protocol/host_commands.hpp"
#include "runtime/task.hpp"
#include "serial/link.hpp"
#include "serial/module_events.hpp"

namespace relvo::commands {

namespace asio = boost::asio;
using protocol::CommandError;
using protocol::SerialError;

namespace {

asio::awaitable<Result<void, CommandError>> send_as_command(std::shared_ptr<serial::SerialState> state,
                                                            std::string line) {
    auto sent = co_await serial::send_line(std::move(state), std::move(line));
    if (!sent) {
        co_return err(CommandError{std::move(sent).error()});
    }
    co_return Result<void, CommandError>{};
}

// A send of write_channels. Its first line takes the connection in the slot, and every later line goes to that
// same connection: once the link the write began on has ended, the rest of the write belongs to nobody, even
// when another module has been connected since (its channels would be overwritten and it would reboot).
asio::awaitable<Result<void, CommandError>> send_on_write_link(std::shared_ptr<serial::SerialState> state,
                                                               std::shared_ptr<serial::Connection>& write_link,
                                                               std::string line) {
    if (!write_link) {
        auto taken = co_await serial::take_connection(std::move(state));
        if (!taken) {
            co_return err(CommandError{std::move(taken).error()});
        }
        write_link = std::move(taken).value();
    }
    auto sent = co_await serial::send_line_on(write_link, std::move(line));
    if (!sent) {
        co_return err(CommandError{std::move(sent).error()});
    }
    co_return Result<void, CommandError>{};
}

void emit_progress(shell::AppHandle& app, const serial::WriteProgress& progress) {
    std::string payload;
    serial::write_progress_to_json(payload, progress);
    app.emit("module://write-progress", std::move(payload));
}

}  // namespace

asio::awaitable<Result<void, SerialError>> ping(std::shared_ptr<serial::SerialState> state) {
    co_return co_await serial::send_line(std::move(state), std::string(protocol::PING_COMMAND));
}

asio::awaitable<Result<void, SerialError>> query(std::shared_ptr<serial::SerialState> state) {
    co_return co_await serial::send_line(std::move(state), std::string(protocol::QUERY_COMMAND));
}

asio::awaitable<Result<void, SerialError>> read_inputs(std::shared_ptr<serial::SerialState> state) {
    co_return co_await serial::send_line(std::move(state), std::string(protocol::READ_INPUTS_COMMAND));
}

asio::awaitable<Result<void, SerialError>> read_outputs(std::shared_ptr<serial::SerialState> state) {
    co_return co_await serial::send_line(std::move(state), std::string(protocol::READ_OUTPUTS_COMMAND));
}

asio::awaitable<Result<void, CommandError>> write_name(std::shared_ptr<serial::SerialState> state, std::string name) {
    auto line = protocol::build_rename_command(name);
    if (!line) {
        co_return err(CommandError{std::move(line).error()});
    }
    co_return co_await send_as_command(std::move(state), std::move(line).value());
}

asio::awaitable<Result<void, CommandError>> write_watchdog(std::shared_ptr<serial::SerialState> state,
                                                           protocol::Watchdog watchdog) {
    co_return co_await send_as_command(std::move(state), protocol::build_watchdog_command(watchdog));
}

asio::awaitable<Result<void, CommandError>> write_channels(std::shared_ptr<shell::AppHandle> app,
                                                           std::shared_ptr<serial::SerialState> state,
                                                           protocol::ChannelList channels, DirtyFlags dirty) {
    // Nothing is locked across the steps, so other commands' lines may come in between; a link closed
    // meanwhile ends the command at its next send, and no line of it goes to a link opened since.
    std::shared_ptr<serial::Connection> write_link;
    for (unsigned index = 0; index < protocol::CHANNEL_COUNT; ++index) {
        if (!dirty[index]) {
            continue;
        }
        emit_progress(*app, serial::WriteProgressWriting{index});
        auto line = protocol::build_channel_write_command(index, channels[index]);
        if (!line) {
            co_return err(CommandError{std::move(line).error()});
        }
        if (auto sent = co_await send_on_write_link(state, write_link, std::move(line).value()); !sent) {
            co_return sent;
        }
        co_await runtime::sleep_for(PAUSE_AFTER_CHANNEL_LINE);
    }
    emit_progress(*app, serial::WriteProgressRebooting{});
    if (auto sent = co_await send_on_write_link(state, write_link, std::string(protocol::REBOOT_COMMAND)); !sent) {
        co_return sent;
    }
    co_await runtime::sleep_for(PAUSE_AFTER_REBOOT_LINE);
    emit_progress(*app, serial::WriteProgressDone{});
    co_return Result<void, CommandError>{};
}

}  // namespace relvo::commands
