// The texts of every failure to read JSON, in one place: the syntax messages that the pull reader, the value
// parser and the typed readers all give, the descriptions of a value that was found, and the builders of the
// type, value, length, field and variant messages. Texts only: the Reader adds " at line {} column {}" to a
// failure read from text; a failure read from a parsed value carries no position.
//
// These texts reach the page and the tests pin them byte for byte: change none of them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace relvo::json {

// ---- Syntax ----------------------------------------------------------------------------------------

inline constexpr std::string_view EOF_WHILE_PARSING_A_VALUE = "EOF while parsing a value";
inline constexpr std::string_view EOF_WHILE_PARSING_A_LIST = "EOF while parsing a list";
inline constexpr std::string_view EOF_WHILE_PARSING_AN_OBJECT = "EOF while parsing an object";
inline constexpr std::string_view EOF_WHILE_PARSING_A_STRING = "EOF while parsing a string";
inline constexpr std::string_view EXPECTED_VALUE = "expected value";
inline constexpr std::string_view EXPECTED_IDENT = "expected ident";  // a literal misspelt ("nul", "tru")
inline constexpr std::string_view EXPECTED_COLON = "expected `:`";
inline constexpr std::string_view EXPECTED_COMMA_OR_LIST_END = "expected `,` or `]`";
inline constexpr std::string_view EXPECTED_COMMA_OR_OBJECT_END = "expected `,` or `}`";
inline constexpr std::string_view KEY_MUST_BE_A_STRING = "key must be a string";
inline constexpr std::string_view TRAILING_COMMA = "trailing comma";
inline constexpr std::string_view TRAILING_CHARACTERS = "trailing characters";
inline constexpr std::string_view RECURSION_LIMIT_EXCEEDED = "recursion limit exceeded";
inline constexpr std::string_view INVALID_NUMBER = "invalid number";
inline constexpr std::string_view NUMBER_OUT_OF_RANGE = "number out of range";
inline constexpr std::string_view INVALID_ESCAPE = "invalid escape";
inline constexpr std::string_view UNEXPECTED_END_OF_HEX_ESCAPE = "unexpected end of hex escape";
inline constexpr std::string_view LONE_LEADING_SURROGATE = "lone leading surrogate in hex escape";
inline constexpr std::string_view INVALID_UNICODE_CODE_POINT = "invalid unicode code point";
inline constexpr std::string_view CONTROL_CHARACTER_IN_STRING =
    "control character (\\u0000-\\u001F) found while parsing a string";

// ---- What was found --------------------------------------------------------------------------------

inline constexpr std::string_view FOUND_NULL = "null";
inline constexpr std::string_view FOUND_TRUE = "boolean `true`";
inline constexpr std::string_view FOUND_FALSE = "boolean `false`";
inline constexpr std::string_view FOUND_SEQUENCE = "sequence";
inline constexpr std::string_view FOUND_MAP = "map";

std::string describe_number(const Number& number);   // "integer `5`", "floating point `1.5`"
std::string describe_string(std::string_view text);  // string "a\tb" (quoted form)
std::string describe_value(const Value& value);      // any of the above

// ---- What was expected ----------------------------------------------------------------------------

inline constexpr std::string_view EXPECTATION_U8 = "u8";
inline constexpr std::string_view EXPECTATION_STRING = "a string";
inline constexpr std::string_view EXPECTATION_BOOLEAN = "a boolean";
// An enumeration: its name as a string, or an object with the name as its one key and null as value.
inline constexpr std::string_view EXPECTATION_VARIANT = "string or map";
inline constexpr std::string_view EXPECTATION_SINGLE_KEY_MAP = "map with a single key";
inline constexpr std::string_view EXPECTATION_VARIANT_IDENTIFIER = "variant identifier";
inline constexpr std::string_view EXPECTATION_UNIT = "unit";
// An array with more elements than its reader takes, once those were read.
inline constexpr std::string_view EXPECTATION_FEWER_ELEMENTS = "fewer elements in array";

// ---- Type, value, length, fields and variants ------------------------------------------------------

// "invalid type: {found}, expected {expectation}": a value of the wrong kind.
std::string invalid_type_message(std::string_view found, std::string_view expectation);
// "invalid value: {found}, expected {expectation}": the right kind, but a value that cannot be taken.
std::string invalid_value_message(std::string_view found, std::string_view expectation);
// "invalid length {length}, expected {expectation}".
std::string invalid_length_message(std::size_t length, std::string_view expectation);
std::string duplicate_field_message(std::string_view key);  // "duplicate field `func`"
std::string missing_field_message(std::string_view key);    // "missing field `func`"
// "unknown variant `{variant}`, expected one of `a`, `b`" (or "expected `a`" for one name).
std::string unknown_variant_message(std::string_view variant, std::span<const std::string_view> names);

// What a record is expected to be: "struct Channel", and in array form "struct Channel with 5 elements".
std::string record_expectation(std::string_view record_name);
std::string record_array_expectation(std::string_view record_name, std::size_t field_count);

}  // namespace relvo::json
