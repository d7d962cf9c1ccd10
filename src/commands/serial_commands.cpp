#include "commands/serial_commands.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/strand.hpp>

#include "protocol/host_commands.hpp"
#include "runtime/runtime.hpp"
#include "serial/link.hpp"
#include "serial/port_stream.hpp"
#include "serial/reader_task.hpp"
#include "serial/udev_port_lister.hpp"

namespace relvo::commands {

namespace asio = boost::asio;
using protocol::SerialError;

Result<std::vector<serial::PortInfo>, SerialError> port_infos_from(
    Result<std::vector<serial::SystemPort>, std::string> system_ports, const serial::ExtraPorts* extra_ports) {
    if (!system_ports) {
        return err(SerialError{protocol::ListPortsFailed{std::move(system_ports).error()}});
    }
    std::vector<serial::PortInfo> infos;
    auto take = [&](const std::vector<serial::SystemPort>& ports) {
        for (const auto& port : ports) {
            if (auto info = serial::port_info_from_system(port)) {
                infos.push_back(std::move(*info));
            }
        }
    };
    take(system_ports.value());
    if (extra_ports != nullptr) {
        take(extra_ports->ports);
    }
    return infos;
}

Result<std::vector<serial::PortInfo>, SerialError> list_ports(const serial::ExtraPorts* extra_ports) {
    return port_infos_from(serial::list_system_ports(), extra_ports);
}

asio::awaitable<Result<void, SerialError>> connect(std::shared_ptr<shell::AppHandle> app,
                                                   std::shared_ptr<serial::SerialState> state, std::string port) {
    std::shared_ptr<serial::Connection> connection;
    std::optional<serial::ReadHalf> read_half;
    {
        // Held across the check, the opening of the port and the store: every other user of the slot waits.
        // Taken only once no older connection is ending, so its reader has let go of the port and reported
        // its end before this connection exists.
        auto slot_guard = co_await serial::async_lock_slot_once_ended(state);
        if (state->slot) {
            co_return err(SerialError{protocol::AlreadyConnected{state->slot->port}});
        }
        const auto executor = app->runtime().executor();
        // Each half with everything that uses it runs on a strand of its own: the reader task and its stop
        // on one, the sends' writes and the ending of them on the other, so a reader busy with its lines
        // never holds up a write.
        serial::Connection::Strand reader_strand(executor);
        serial::Connection::Strand write_strand(executor);
        auto opened = serial::open_module_port(port, reader_strand, write_strand);
        if (!opened) {
            co_return err(SerialError{protocol::CouldNotOpen{port, opened.error().detail}});
        }
        auto stream = std::move(opened).value();
        connection = std::make_shared<serial::Connection>(port, std::move(stream.write), reader_strand, write_strand);
        read_half.emplace(std::move(stream.read));
        state->slot = connection;
    }
    serial::start_reader_task(app, port, std::move(*read_half), connection, state);
    connection.reset();
    // A failed "Q" undoes nothing: the connection stays in the slot and its reader keeps running.
    co_return co_await serial::send_line(state, std::string(protocol::QUERY_COMMAND));
}

asio::awaitable<Result<void, SerialError>> disconnect(std::shared_ptr<serial::SerialState> state) {
    co_return co_await serial::close_connection(std::move(state));
}

asio::awaitable<std::optional<std::string>> connected_port(std::shared_ptr<serial::SerialState> state) {
    co_return co_await serial::connected_port_name(std::move(state));
}

}  // namespace relvo::commands
