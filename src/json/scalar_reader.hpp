// Typed reading of single fields: one-byte unsigned numbers, strings, booleans and enumerations given by
// name, each from a JSON text (through a Reader) or from a parsed Value, with the messages the records'
// readers report. Records and fixed-length arrays are in record_reader.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"

namespace relvo::json {

// An integer 0 to 255 without fraction or exponent.
ReadResult<std::uint8_t> read_u8(Reader& reader);
Result<std::uint8_t, std::string> u8_from_value(const Value& value);

// A JSON string ("expected a string" otherwise).
ReadResult<std::string> read_string_field(Reader& reader);
Result<std::string, std::string> string_from_value(const Value& value);

// true or false ("expected a boolean" otherwise).
Result<bool, std::string> bool_from_value(const Value& value);

// An enumeration written as its name, or as an object whose one member has the name as key and null
// as value. Yields the index of the name in `names`.
ReadResult<std::size_t> read_enum(Reader& reader, std::span<const std::string_view> names);
Result<std::size_t, std::string> enum_from_value(const Value& value, std::span<const std::string_view> names);

}  // namespace relvo::json
