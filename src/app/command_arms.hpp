// The pieces from which the dispatcher's arms are made: the answer an arm gives (the JSON text that resolves
// the call, or the JSON text that rejects it) and the two kinds of arm. An arm reads its own arguments and
// shared states, runs its command's body and turns the outcome into an Answer; it never answers the call
// itself. The table that maps names to arms lives in dispatcher.cpp.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "json/writer.hpp"
#include "shell/invocation.hpp"

namespace relvo::app {

struct Answer {
    bool resolved = false;
    std::string json;  // the success value, or the rejection (an error payload object or a JSON string)
};

inline Answer resolve_json(std::string json_text) {
    return Answer{true, std::move(json_text)};
}
inline Answer resolve_null() {
    return Answer{true, "null"};
}

// A plain-text rejection (a missing or ill-shaped argument): the text as a JSON string.
inline Answer reject_text(std::string_view text) {
    std::string json;
    json::write_string(json, text);
    return Answer{false, std::move(json)};
}

// A failed body: the error's payload object, through the error type's own error_to_json_value (found by
// argument-dependent lookup in the error's namespace).
template <class Error>
Answer reject_error(Error error) {
    return Answer{false, json::to_compact(error_to_json_value(std::move(error)))};
}

// Runs on the window thread and answers before it returns.
using SyncArm = Answer (*)(const shell::Invocation& invocation);
// Runs as a detached task on the async runtime; the invocation lives until the task ends.
using TaskArm = boost::asio::awaitable<Answer> (*)(const shell::Invocation& invocation);

// The text for a shared state that start-up did not register (a fault of the program, not of the page).
std::string state_not_registered_text(std::string_view state_name, std::string_view command);

}  // namespace relvo::app
