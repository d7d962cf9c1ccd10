/*
 * Builds the texts of JSON decoding errors. The describe functions turn a found value into a
 * phrase, the message functions place a phrase and an expectation into a fixed sentence, and the
 * record functions phrase what was expected. For example, invalid_type_message("integer `5`",
 * "struct P") gives "invalid type: integer `5`, expected struct P".
 */
#include "json/messages.hpp"

#include "json/number_text.hpp"
#include "text/quoted.hpp"

namespace relvo::json {
namespace {

// "{head}{found}, expected {expectation}".
std::string found_expected(std::string_view head, std::string_view found, std::string_view expectation) {
    std::string text(head);
    text += found;
    text += ", expected ";
    text += expectation;
    return text;
}

}  // namespace

std::string describe_number(const Number& number) {
    std::string text;
    switch (number.kind) {
    // Unsigned and signed numbers use the same wording, so a number's sign kind is not visible in
    // the text.
    case Number::Kind::Unsigned: text = "integer `" + std::to_string(number.unsigned_value) + "`"; break;
    case Number::Kind::Signed: text = "integer `" + std::to_string(number.signed_value) + "`"; break;
    case Number::Kind::Float:
        text = "floating point `";
        append_float_description(text, number.float_value);
        text += '`';
        break;
    }
    return text;
}

std::string describe_string(std::string_view text) {
    return "string " + text::quote_text(text);
}

// The kinds are tried in order, and a value that is none of the first five is described as a map.
std::string describe_value(const Value& value) {
    if (value.is_null()) return std::string(FOUND_NULL);
    if (value.is_bool()) return std::string(value.as_bool() ? FOUND_TRUE : FOUND_FALSE);
    if (value.is_number()) return describe_number(value.as_number());
    if (value.is_string()) return describe_string(value.as_string());
    if (value.is_array()) return std::string(FOUND_SEQUENCE);
    return std::string(FOUND_MAP);
}

std::string invalid_type_message(std::string_view found, std::string_view expectation) {
    return found_expected("invalid type: ", found, expectation);
}

std::string invalid_value_message(std::string_view found, std::string_view expectation) {
    return found_expected("invalid value: ", found, expectation);
}

// The length is written without backticks, e.g. "invalid length 3, expected struct P with 2
// elements".
std::string invalid_length_message(std::size_t length, std::string_view expectation) {
    return found_expected("invalid length ", std::to_string(length), expectation);
}

std::string duplicate_field_message(std::string_view key) {
    std::string text = "duplicate field `";
    text += key;
    text += '`';
    return text;
}

std::string missing_field_message(std::string_view key) {
    std::string text = "missing field `";
    text += key;
    text += '`';
    return text;
}

// With names {"a"} this gives "unknown variant `x`, expected `a`", with {"a","b"} it gives "...
// expected one of `a`, `b`", and with no names it gives "... expected there are no variants".
std::string unknown_variant_message(std::string_view variant, std::span<const std::string_view> names) {
    std::string message = "unknown variant `";
    message += variant;
    message += "`, expected ";
    if (names.empty()) {
        return message + "there are no variants";
    }
    if (names.size() > 1) {
        message += "one of ";
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            message += ", ";
        }
        message += '`';
        message += names[i];
        message += '`';
    }
    return message;
}

std::string record_expectation(std::string_view record_name) {
    std::string text = "struct ";
    text += record_name;
    return text;
}

std::string record_array_expectation(std::string_view record_name, std::size_t field_count) {
    std::string text = record_expectation(record_name);
    text += " with ";
    text += std::to_string(field_count);
    // The count is written as a number, with "element" only when it is exactly 1, so 0 gives "0
    // elements".
    text += field_count == 1 ? " element" : " elements";
    return text;
}

}  // namespace relvo::json
