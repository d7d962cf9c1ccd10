// The module events: turns one received module line into its event, and writes the payloads of
// "module://channel" and "module://write-progress". Emits through the application handle; keeps no state
// and never fails its caller (an event that cannot be delivered is simply lost).
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "protocol/model.hpp"
#include "shell/app_handle.hpp"

namespace relvo::serial {

// Payload of "module://channel".
struct ChannelEvent {
    unsigned index = 0;  // 0..7
    protocol::Channel channel;
};

// Payload of "module://write-progress".
struct WriteProgressWriting {
    unsigned index = 0;  // the channel whose line is about to be sent
};
struct WriteProgressRebooting {};
struct WriteProgressDone {};
using WriteProgress = std::variant<WriteProgressWriting, WriteProgressRebooting, WriteProgressDone>;

// {"index":3,"channel":{…the channel's compact JSON…}}
void channel_event_to_json(std::string& out, const ChannelEvent& event);
// {"kind":"writing","index":3}, {"kind":"rebooting"} or {"kind":"done"}
void write_progress_to_json(std::string& out, const WriteProgress& progress);

// Decodes the line (each char one received byte) and emits, by what it is: "module://identity" (identity
// object), "module://version" / "module://name" (string), "module://serial" (array of 6 integers),
// "module://channel" (ChannelEvent), "module://watchdog" (Watchdog object), "module://inputs" /
// "module://outputs" (integer mask), "module://alive" (null), or "module://parse-error" (the error's text).
// A line of no known kind emits nothing.
void handle_module_line(shell::AppHandle& app, std::string_view latin1_line);

}  // namespace relvo::serial
