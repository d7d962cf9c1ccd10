// relvo-sim-module: a simulated Relvo module on a pseudo-terminal for demos and end-to-end tests. Prints the
// port path on its first output line, then serves until it is killed (SIGTERM or SIGINT end it cleanly).
//
// Standard input takes one command per line; each is answered on standard output with "ok <command>" (and what
// it asked for) once it has taken effect, or "error <text>":
//   inputs N            the module's inputs become N (0 to 255) and it reports them, as a module does on a change
//   outputs N           the same for its outputs
//   boot-loader P       from the next reboot on, a boot loader answers after ignoring P probes
//   boot-loader never   from the next reboot on, a boot loader that never answers a probe
//   probes              answers "ok probes N": the probes the boot loader has received so far
//   records             answers "ok records R1 R2 ...": the records it has taken, in order
//   line TEXT           sends TEXT and CR to the host as a line of the module's own (say, one it cannot decode)
//   channel N B0 ... B7 channel N (0 to 7) holds the image of eight bytes B0 to B7 (0 to 255 each: func, inputs,
//                       t1 value, t1 base, t2 value, t2 base, reserved, negate); the module reports it when asked
//   received            answers "ok received" and a JSON array of the lines received from the host so far
//   hold                sends XOFF: the host's output waits, whatever it is sending, until "release"
//   release             sends XON: the host's output goes on
// The end of standard input ends nothing: the module serves on until it is killed.
#include <array>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/sim_boot_loader.hpp"
#include "support/sim_module.hpp"

namespace {

using relvo::test_support::BootLoaderScript;
using relvo::test_support::SimBootLoader;
using relvo::test_support::SimModule;
using relvo::test_support::SimModuleState;

std::optional<unsigned> number_from(const std::string& text, unsigned limit) {
    unsigned value = 0;
    const auto* end = text.data() + text.size();
    const auto [next, problem] = std::from_chars(text.data(), end, value);
    if (text.empty() || problem != std::errc{} || next != end || value > limit) {
        return std::nullopt;
    }
    return value;
}

// Nibble form of one byte: "@" + high nibble, "@" + low nibble.
std::string nibbles_of(std::uint8_t byte) {
    return relvo::test_support::sim_nibbles(&byte, 1);
}

// The lines as a JSON array of texts, each byte one character (Latin-1), anything outside printable ASCII
// escaped, so that the answer stays one line.
std::string json_lines(const std::vector<std::string>& lines) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string text = "[";
    for (std::size_t index = 0; index < lines.size(); ++index) {
        text += index == 0 ? "\"" : ",\"";
        for (const char c : lines[index]) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte == '"' || byte == '\\') {
                text += '\\';
                text += c;
            } else if (byte < 0x20 || byte >= 0x7F) {
                text += "\\u00";
                text += HEX_DIGITS[byte >> 4];
                text += HEX_DIGITS[byte & 0x0F];
            } else {
                text += c;
            }
        }
        text += '"';
    }
    return text + "]";
}

class Controller {
public:
    explicit Controller(SimModule& module) : module_(module) {}

    // Carries out one command line; the text to answer.
    std::string run(const std::string& line) {
        const std::lock_guard lock(mutex_);
        // The text of a line goes out as given, spaces included.
        constexpr std::string_view LINE_COMMAND = "line ";
        if (line.starts_with(LINE_COMMAND) && line.size() > LINE_COMMAND.size()) {
            module_.send_line(std::string_view(line).substr(LINE_COMMAND.size()));
            return "ok " + line;
        }
        constexpr std::string_view CHANNEL_COMMAND = "channel ";
        if (line.starts_with(CHANNEL_COMMAND)) {
            return set_channel(line);
        }
        std::istringstream words(line);
        std::string command;
        std::string argument;
        std::string extra;
        words >> command >> argument >> extra;
        if (command.empty() || !extra.empty()) {
            return "error expected a command and at most one value: " + line;
        }
        if (command == "received" && argument.empty()) {
            return "ok received " + json_lines(module_.received_lines());
        }
        if (command == "probes" || command == "records") {
            if (!boot_loader_ || !argument.empty()) {
                return "error " + command + " needs a boot loader and no value";
            }
            std::string answer = "ok " + command;
            if (command == "probes") {
                answer += ' ' + std::to_string(boot_loader_->probe_count());
            } else {
                for (const std::string& record : boot_loader_->records()) {
                    answer += ' ' + record;
                }
            }
            return answer;
        }
        if (command == "inputs" || command == "outputs") {
            const auto value = number_from(argument, 255);
            if (!value) {
                return "error " + command + " needs a number from 0 to 255";
            }
            const auto byte = static_cast<std::uint8_t>(*value);
            const bool inputs = command == "inputs";
            module_.update_state([&](SimModuleState& state) { (inputs ? state.inputs : state.outputs) = byte; });
            module_.send_line((inputs ? "I" : "O") + nibbles_of(byte));
            return "ok " + line;
        }
        if ((command == "hold" || command == "release") && argument.empty()) {
            // Flow control as the module's wire has it: the host's port stops sending on XOFF until XON.
            module_.send_raw(command == "hold" ? "\x13" : "\x11");
            return "ok " + line;
        }
        if (command == "boot-loader") {
            BootLoaderScript script;
            if (argument == "never") {
                script.ignored_probes = BootLoaderScript::NEVER_READY;
            } else if (const auto probes = number_from(argument, 1000)) {
                script.ignored_probes = *probes;
            } else {
                return "error boot-loader needs a number of probes or \"never\"";
            }
            boot_loader_.reset();  // one reboot handler at a time
            boot_loader_ = std::make_unique<SimBootLoader>(module_, script);
            return "ok " + line;
        }
        return "error unknown command " + command;
    }

    // Waits for a command that is being carried out, then keeps every later one from starting.
    void stop() {
        mutex_.lock();
        boot_loader_.reset();
    }

private:
    // "channel N B0 ... B7": the channel's image changes; nothing is sent.
    std::string set_channel(const std::string& line) {
        std::istringstream words(line);
        std::string command;
        std::string word;
        words >> command >> word;
        const auto index = number_from(word, 7);
        std::array<std::uint8_t, 8> image{};
        bool read = index.has_value();
        for (auto& byte : image) {
            const auto value = (words >> word) ? number_from(word, 255) : std::nullopt;
            read = read && value.has_value();
            byte = static_cast<std::uint8_t>(value.value_or(0));
        }
        if (!read || (words >> word)) {
            return "error channel needs a channel 0 to 7 and eight bytes 0 to 255";
        }
        module_.update_state([&](SimModuleState& state) { state.channel_images[*index] = image; });
        return "ok " + line;
    }

    SimModule& module_;
    std::mutex mutex_;
    std::unique_ptr<SimBootLoader> boot_loader_;
};

}  // namespace

int main() {
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);  // before any thread starts, so every thread inherits it

    auto module = std::make_unique<SimModule>();
    std::printf("%s\n", module->port_path().c_str());
    std::fflush(stdout);

    Controller controller(*module);
    std::thread([&controller] {
        for (std::string line; std::getline(std::cin, line);) {
            const std::string answer = controller.run(line);
            std::printf("%s\n", answer.c_str());
            std::fflush(stdout);
        }
    }).detach();

    int received = 0;
    sigwait(&stop_signals, &received);
    controller.stop();
    module.reset();
    std::fflush(stdout);
    std::_Exit(0);  // the command reader may still wait on standard input
}
