// What travels between the page's `window.__shell` and the shell: the page script that defines it, the call
// envelope the page sends, the tagged replies, and the script that hands a batch of events to the page's
// listeners. Pure text handling; the GTK side lives in page_bridge.hpp.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "json/value.hpp"

namespace relvo::shell {

// The scheme and origin of the embedded pages; only pages under this origin may call commands.
inline constexpr std::string_view APP_SCHEME = "relvo";
inline constexpr std::string_view APP_ORIGIN = "relvo://app";

// The name of the script message handler that carries calls (with reply).
inline constexpr std::string_view INVOKE_HANDLER_NAME = "relvo_invoke";

// True for an address of the embedded pages ("relvo://app" followed by "/" and a path, or nothing).
bool is_app_page_uri(std::string_view uri);

// The page script, injected at document start into the top frame of the embedded pages. It defines the
// frozen `window.__shell` = { invoke(cmd, args) -> Promise, listen(event, handler) -> Promise<unlisten> }.
// invoke sends the envelope {"cmd": <name>, "args": <object>} as JSON text and resolves with the parsed answer
// or rejects with the parsed rejection (an error payload object, or a plain string). listen keeps handlers in
// the page; an event with no handler is dropped there.
std::string bridge_page_script();

struct CallRequest {
    std::string command;
    json::Value args;  // the argument object as the page sent it (an empty object when left out)
};

// Reads a call envelope; a text that is not one gives the reason.
Result<CallRequest, std::string> parse_call(std::string_view envelope_text);

// Replies to the page: the answer's JSON text behind a one-letter tag ("r" resolves, "j" rejects).
std::string encode_resolve(std::string_view json_text);
std::string encode_reject(std::string_view json_text);

// A plain-text rejection as JSON (a string), e.g. for "invalid call: not a text".
std::string plain_text_rejection(std::string_view text);

// The rejection of a call whose name the command handler did not take: "Command {} not found" with the name, as a
// plain-text rejection.
std::string unknown_command_rejection(std::string_view command);

struct PageEvent {
    std::string name;
    std::string payload_json;
};

// One script that hands the events, in order, to the page's listeners. Each payload travels as a string and is
// parsed in the page, so a malformed payload drops only its own event.
std::string event_delivery_script(const std::vector<PageEvent>& events);

}  // namespace relvo::shell
