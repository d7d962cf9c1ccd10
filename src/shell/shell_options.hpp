// What the shell's builder is told besides the application context: the one command handler, and the
// settings that only the end-to-end program changes (automation, a data folder of its own, page console,
// printing to a file).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/invocation.hpp"

namespace relvo::shell {

// Handles one call of the application's own commands; false when the name is not one of them (the shell then
// rejects the call with "Command {name} not found").
using CommandHandler = std::function<bool(Invocation)>;

struct ShellOptions {
    // Lets a WebDriver session drive the window.
    bool automation = false;
    // Replaces the per-user application-data folder; the web view's data then lives under it too.
    std::optional<std::filesystem::path> data_dir;
    // Lets the web view write the page's console messages to standard output.
    bool console_to_stdout = false;
    // A script injected into the embedded pages at document start, before the shell's own (the start-up
    // benchmark marks the page's first script with it). Empty: none.
    std::string first_page_script;
    // A print request from the page (window.print()) writes a PDF file here, with no dialog, on A4 paper. When
    // the print has ended, "<path>.done" holds "finished" or "failed: <message>" and a line. None: WebKit's own
    // print dialog.
    std::optional<std::filesystem::path> print_to_file;
};

}  // namespace relvo::shell
