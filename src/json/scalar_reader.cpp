/*
 * Reads single typed fields (a one-byte unsigned integer, a string, a boolean, an enumeration
 * named by string or by a one-member object) either from text through a Reader or from a parsed
 * Value. The Reader forms skip whitespace and look at the first byte to pick a path, refusing
 * before consuming anything when that byte cannot start the expected value. The Value forms return
 * bare message strings with no position. The u8 and enum checks go through helpers shared by both
 * forms, so the same fault yields the same message text either way.
 */
#include "json/scalar_reader.hpp"

#include <algorithm>

#include "json/messages.hpp"

namespace relvo::json {
namespace {

// Why a number is no u8, or empty when it is one.
std::string u8_number_failure(const Number& number) {
    // An empty string means success, and callers test it with empty(). Unsigned 255 passes, while
    // unsigned 256 and any negative integer such as -1 get an invalid-value message.
    switch (number.kind) {
    case Number::Kind::Unsigned:
        if (number.unsigned_value <= 0xFF) {
            return {};
        }
        return invalid_value_message(describe_number(number), EXPECTATION_U8);
    case Number::Kind::Signed: return invalid_value_message(describe_number(number), EXPECTATION_U8);
    case Number::Kind::Float: break;
    }
    // Reached only for Float, so a number with a fraction or exponent, even a whole one like 3.0,
    // is reported as the wrong type rather than a wrong value.
    return invalid_type_message(describe_number(number), EXPECTATION_U8);
}

// Returns the index of the first equal name, so when the list repeats a name, the earlier entry
// wins.
std::optional<std::size_t> find_name(std::string_view name, std::span<const std::string_view> names) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - names.begin());
}

// The variant name as a string; the opening quote is next.
ReadResult<std::size_t> read_variant_name(Reader& reader, std::span<const std::string_view> names) {
    // Consumes the opening quote the caller already saw. The name is viewed in the input when it
    // holds no escapes, and otherwise decoded into scratch, which stays alive until the lookup and
    // message are done.
    reader.advance();
    std::string scratch;
    auto name = reader.read_string_rest_view(scratch);
    if (!name) {
        return err(std::move(name).error());
    }
    if (const auto index = find_name(*name, names)) {
        return *index;
    }
    return err(reader.error_here(unknown_variant_message(*name, names)));
}

}  // namespace

ReadResult<std::uint8_t> read_u8(Reader& reader) {
    const auto byte = reader.skip_whitespace();
    if (!byte) {
        return err(reader.error_at_next(EOF_WHILE_PARSING_A_VALUE));
    }
    // Only a minus sign or a digit can start a number, so "7", true or a quote is refused as an
    // invalid type without being read.
    if (*byte != '-' && (*byte < '0' || *byte > '9')) {
        return err(reader.invalid_type(EXPECTATION_U8));
    }
    auto number = reader.read_number();
    if (!number) {
        return err(std::move(number).error());
    }
    if (auto failure = u8_number_failure(*number); !failure.empty()) {
        return err(reader.error_here(failure));
    }
    // The failure was empty, so the kind is Unsigned and the value at most 255, which the cast
    // keeps exactly.
    return static_cast<std::uint8_t>(number->unsigned_value);
}

// Applies the same rules as read_u8, but a non-number is named after the value found, and there is
// no position.
Result<std::uint8_t, std::string> u8_from_value(const Value& value) {
    if (!value.is_number()) {
        return err(invalid_type_message(describe_value(value), EXPECTATION_U8));
    }
    if (auto failure = u8_number_failure(value.as_number()); !failure.empty()) {
        return err(std::move(failure));
    }
    return static_cast<std::uint8_t>(value.as_number().unsigned_value);
}

// Only the type is checked here; escapes, control characters and UTF-8 are checked by
// read_string_rest once the quote is consumed.
ReadResult<std::string> read_string_field(Reader& reader) {
    const auto byte = reader.skip_whitespace();
    if (!byte) {
        return err(reader.error_at_next(EOF_WHILE_PARSING_A_VALUE));
    }
    if (*byte != '"') {
        return err(reader.invalid_type(EXPECTATION_STRING));
    }
    reader.advance();
    return reader.read_string_rest();
}

Result<std::string, std::string> string_from_value(const Value& value) {
    if (!value.is_string()) {
        return err(invalid_type_message(describe_value(value), EXPECTATION_STRING));
    }
    return value.as_string();
}

Result<bool, std::string> bool_from_value(const Value& value) {
    if (!value.is_bool()) {
        return err(invalid_type_message(describe_value(value), EXPECTATION_BOOLEAN));
    }
    return value.as_bool();
}

ReadResult<std::size_t> read_enum(Reader& reader, std::span<const std::string_view> names) {
    const auto byte = reader.skip_whitespace();
    if (!byte) {
        return err(reader.error_at_next(EOF_WHILE_PARSING_A_VALUE));
    }
    if (*byte == '"') {
        return read_variant_name(reader, names);
    }
    // A byte that is neither a quote nor a brace fails as a missing value, not as an invalid type.
    if (*byte != '{') {
        return err(reader.error_at_next(EXPECTED_VALUE));
    }
    reader.advance();

    // {"name": null}: the key names the variant, the value must be null, and the object must end there.
    const auto key = reader.skip_whitespace();
    if (!key) {
        return err(reader.error_at_next(EOF_WHILE_PARSING_A_VALUE));
    }
    // Inside the object the key must be a string, and anything else is an invalid type against the
    // variant identifier expectation.
    if (*key != '"') {
        return err(reader.invalid_type(EXPECTATION_VARIANT_IDENTIFIER));
    }
    auto index = read_variant_name(reader, names);
    if (!index) {
        return index;
    }
    if (auto colon = reader.read_object_colon(); !colon) {
        return err(std::move(colon).error());
    }
    const auto unit = reader.skip_whitespace();
    if (!unit) {
        return err(reader.error_at_next(EOF_WHILE_PARSING_A_VALUE));
    }
    // Only null is accepted as the unit: the first byte must be n, and read_literal_rest checks
    // the remaining ull.
    if (*unit != 'n') {
        return err(reader.invalid_type(EXPECTATION_UNIT));
    }
    reader.advance();
    if (auto literal = reader.read_literal_rest("ull"); !literal) {
        return err(std::move(literal).error());
    }
    const auto closing = reader.skip_whitespace();
    if (!closing) {
        return err(reader.error_here(EOF_WHILE_PARSING_AN_OBJECT));
    }
    // A second member is refused, so {"a": null, "b": null} fails at the comma.
    if (*closing != '}') {
        return err(reader.error_here(EXPECTED_VALUE));
    }
    reader.advance();
    return index;
}

// For the string form, unit stays null, so the null check at the end applies only to the object
// form.
Result<std::size_t, std::string> enum_from_value(const Value& value, std::span<const std::string_view> names) {
    const std::string* name = nullptr;
    const Value* unit = nullptr;
    if (value.is_string()) {
        name = &value.as_string();
    } else if (value.is_object()) {
        const auto& members = value.as_object();
        // An empty object or one with two members is refused before any name is looked up.
        if (members.size() != 1) {
            return err(invalid_value_message(FOUND_MAP, EXPECTATION_SINGLE_KEY_MAP));
        }
        name = &members.front().first;
        unit = &members.front().second;
    } else {
        return err(invalid_type_message(describe_value(value), EXPECTATION_VARIANT));
    }
    const auto index = find_name(*name, names);
    if (!index) {
        return err(unknown_variant_message(*name, names));
    }
    // The name is checked before the unit, so {"unknown": 1} reports the unknown variant rather
    // than the non-null value.
    if (unit != nullptr && !unit->is_null()) {
        return err(invalid_type_message(describe_value(*unit), EXPECTATION_UNIT));
    }
    return *index;
}

}  // namespace relvo::json
