// Parses one JSON text into a Value (used for the page's argument objects). Objects come out with each
// key once, sorted by key bytes ascending, the last of duplicate keys winning. Nesting is limited to 127
// levels; the 128th opening bracket fails with "recursion limit exceeded". Typed reading of records
// goes through record_reader.hpp instead and builds no Value.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/value.hpp"

namespace relvo::json {

inline constexpr int MAX_NESTING = 128;

// The value, or the syntax message with the position suffix " at line {} column {}".
Result<Value, std::string> parse_value(std::string_view text);

}  // namespace relvo::json
