// The end-to-end program: the product's start-up with what a test needs and nothing more.
//   --automation           lets a WebDriver session drive the window (the program ends when the session does)
//   --data-dir DIR         the application-data folder (configurations in DIR/configs, web view data under DIR)
//   --usb-port PATH        listed by list_ports as a USB port "Simulated module", after the system's (repeatable)
//   --dialog-answer VALUE  file dialogs take these answers in order, a path or "cancel", then cancel (repeatable);
//                          a "file://" address stands for the path its %XX escapes spell out byte by byte
//   --print-to PATH        the page's window.print() writes a PDF file at PATH on A4 paper, with no dialog; when the
//                          print has ended, PATH.done holds "finished" or "failed: <message>" and a line break
//   --page-script FILE     the script in FILE runs in the embedded pages at document start, before the bridge stands
// The page's console messages go to the output streams, where the test harness looks for errors.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/run.hpp"

namespace {

[[noreturn]] void usage(std::string_view problem) {
    std::fprintf(stderr, "relvo-config-e2e: %.*s\n", static_cast<int>(problem.size()), problem.data());
    std::fprintf(stderr,
                 "usage: relvo-config-e2e [--automation] [--data-dir DIR] [--usb-port PATH]... "
                 "[--dialog-answer PATH|cancel]... [--print-to PATH] [--page-script FILE]\n");
    std::_Exit(2);
}

int hex_digit_value(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// WebDriver hands the program its arguments as JSON text, which can only hold Unicode: a file name that is
// not UTF-8 cannot travel as a plain path. A "file://" address carries it, each %XX escape one raw byte, as
// a desktop's file chooser hands names over.
std::string dialog_answer(std::string value) {
    constexpr std::string_view SCHEME = "file://";
    if (!value.starts_with(SCHEME)) {
        return value;
    }
    std::string path;
    for (std::size_t i = SCHEME.size(); i < value.size(); ++i) {
        if (value[i] != '%') {
            path += value[i];
            continue;
        }
        const int high = i + 2 < value.size() ? hex_digit_value(value[i + 1]) : -1;
        const int low = i + 2 < value.size() ? hex_digit_value(value[i + 2]) : -1;
        if (high < 0 || low < 0) {
            usage("a broken %XX escape in the dialog answer " + value);
        }
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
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
            hooks.dialog_answers->push_back(dialog_answer(value()));
        } else if (option == "--print-to") {
            hooks.shell.print_to_file = value();
        } else if (option == "--page-script") {
            const std::string path = value();
            std::ifstream file(path, std::ios::binary);
            std::ostringstream text;
            text << file.rdbuf();
            if (!file || text.str().empty()) {
                usage("cannot read the page script " + path);
            }
            hooks.shell.first_page_script = text.str();
        } else {
            usage("unknown option " + std::string(option));
        }
    }
    relvo::app::run_with(std::move(hooks));
}
