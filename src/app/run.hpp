// The program's start-up: builds the application through the shell, registers its states and the command
// handler, builds the context on its own thread and runs the event loop. Ends the process; never returns.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/shell_options.hpp"

namespace relvo::app {

// What only the end-to-end program sets; the product passes none of it.
struct TestHooks {
    shell::ShellOptions shell;
    std::optional<std::vector<std::string>> dialog_answers;  // scripted file-dialog answers
    std::vector<std::string> usb_ports;                      // pseudo-terminals listed as USB ports
};

// The product's start-up. Status 0 when the window closes, 101 when start-up fails.
[[noreturn]] void run();

// The same start-up with the end-to-end program's hooks.
[[noreturn]] void run_with(TestHooks hooks);

}  // namespace relvo::app
