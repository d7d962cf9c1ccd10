// The one form in which every failed command reaches the page: a code, the error's text and its values.
// Builds the JSON value; knows nothing of the individual error types.
#pragma once

#include <map>
#include <string>

#include "json/value.hpp"

namespace relvo::protocol {

struct ErrorPayload {
    std::string code;
    std::string message;
    std::map<std::string, std::string> values;  // ordered by key, bytes ascending
    friend bool operator==(const ErrorPayload&, const ErrorPayload&) = default;
};

// {"code":…,"message":…} plus "values" (keys ascending) only when there is at least one value.
json::Value error_payload_to_json(const ErrorPayload& payload);

}  // namespace relvo::protocol
