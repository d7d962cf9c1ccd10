// The end-to-end program: the product's start-up with what a test needs and nothing more.
//   --automation           lets a WebDriver session drive the window (the program ends when the session does)
//   --data-dir DIR         the application-data folder (configurations in DIR/configs, web view data under DIR)
//   --usb-port PATH        listed by list_ports as a USB port "Simulated module", after the system's (repeatable)
//   --dialog-answer VALUE  file dialogs take these answers in order, a path or "cancel", then cancel (repeatable)
// The page's console messages go to the output streams, where the test harness looks for errors.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/run.hpp"

namespace {

[[noreturn]] void usage(std::string_view problem) {
    std::fprintf(stderr, "relvo-config-e2e: %.*s\n", static_cast<int>(problem.size()), problem.data());
    std::fprintf(stderr,
                 "usage: relvo-config-e2e [--automation] [--data-dir DIR] [--usb-port PATH]... "
                 "[--dialog-answer PATH|cancel]...\n");
    std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    relvo::app::TestHooks hooks;
    hooks.shell.console_to_stdout = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage(std::string(option) + " needs a value");
            }
            return argv[++i];
        };
        if (option == "--automation") {
            hooks.shell.automation = true;
        } else if (option == "--data-dir") {
            hooks.shell.data_dir = value();
        } else if (option == "--usb-port") {
            hooks.usb_ports.push_back(value());
        } else if (option == "--dialog-answer") {
            if (!hooks.dialog_answers) {
                hooks.dialog_answers.emplace();
            }
            hooks.dialog_answers->push_back(value());
        } else {
            usage("unknown option " + std::string(option));
        }
    }
    relvo::app::run_with(std::move(hooks));
}
