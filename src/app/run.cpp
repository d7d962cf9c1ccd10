#include "app/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>

#include "app/dispatcher.hpp"
#include "app/program_context.hpp"
#include "app/startup.hpp"
#include "firmware/flash_cancel.hpp"
#include "serial/extra_ports.hpp"
#include "serial/serial_state.hpp"
#include "shell/builder.hpp"

namespace relvo::app {

namespace {

serial::ExtraPorts simulated_usb_ports(const std::vector<std::string>& paths) {
    serial::ExtraPorts ports;
    for (const std::string& path : paths) {
        serial::SystemPort port;
        port.name = path;
        port.kind = serial::PortKind::Usb;
        port.product = "Simulated module";
        ports.ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace

void run() {
    run_with(TestHooks{});
}

void run_with(TestHooks hooks) {
    // 1. The application builder with the shell's defaults.
    shell::Builder builder = shell::Builder::with_defaults();
    // 2. The file-dialog part, for the open and save dialogs of the back end's commands.
    shell::FileDialogPlugin dialogs;
    if (hooks.dialog_answers) {
        dialogs.scripted_answers = std::deque<std::string>(hooks.dialog_answers->begin(), hooks.dialog_answers->end());
    }
    builder.plugin(std::move(dialogs));
    // 3. The link-opener part with its link-click page script.
    builder.plugin(shell::LinkOpenerPlugin{.link_click_script = true, .open = {}});
    // 4. and 5. The two shared states: no open connection, no cancel request.
    builder.manage(std::make_shared<serial::SerialState>());
    builder.manage(std::make_shared<firmware::FlashCancel>());
    if (!hooks.usb_ports.empty()) {
        builder.manage(std::make_shared<serial::ExtraPorts>(simulated_usb_ports(hooks.usb_ports)));
    }
    // 6. The one handler of the application's own commands.
    builder.invoke_handler([](shell::Invocation invocation) { return dispatch_command(std::move(invocation)); });
    builder.options(hooks.shell);
    // 7. The context, built on a thread of its own with an 8 MiB stack (startup.hpp says why).
    auto context = build_context_on_own_thread(build_app_context);
    if (!context) {
        fail_startup(context.error());
    }
    // 8. The window and the event loop, until the window is closed.
    auto ran = std::move(builder).run(std::move(context.value()));
    if (!ran) {
        fail_startup("error while running the application: " + ran.error());
    }
    // Closing the window ends the process at once: tasks still running are abandoned, nothing is taken down.
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace relvo::app
