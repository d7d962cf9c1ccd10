// Compact and pretty JSON writers. Strings are escaped as the configuration files need: \" \\ \b \t \n \f \r,
// other controls below 0x20 as \u00xx, everything else (DEL and non-ASCII included) unchanged; "/" is not escaped.
// The output is always well-formed UTF-8: ill-formed input is written as U+FFFD, one per maximal subpart.
#pragma once

#include <string>
#include <string_view>

#include "json/value.hpp"

namespace relvo::json {

// Appends the string in double quotes with the escapes above; ill-formed UTF-8 in it becomes U+FFFD.
void write_string(std::string& out, std::string_view utf8);

// Appends the value with no white space at all.
void write_compact(std::string& out, const Value& value);
std::string to_compact(const Value& value);

// Appends the value with a two-space indent and LF line ends, starting at the given depth; no final LF.
void write_pretty(std::string& out, const Value& value, int depth = 0);

}  // namespace relvo::json
