// Reading records (an object of named fields, or the array of the fields in their order) and arrays of a
// fixed length, from a JSON text through a Reader and from a parsed Value. The caller reads each field
// or element; this header owns the framing: member and element order, unknown keys, duplicate and
// missing fields, too few or too many elements. Its messages are in messages.hpp.
//
// Both read paths are needed. A file (a stored configuration, an imported one, a preset) is read from its
// text, so that a refusal can name the line and column where it stands, and without building a Value. A
// command's arguments arrive from the page already parsed into a Value (the page bridge parses each call
// once, arguments and all), so there is no text left to point into: their messages carry no position, and
// an object's members come in ascending key order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/messages.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"

namespace relvo::json {

// The fields of a record that a reader has met, one bit a field in field order.
using SeenFields = std::uint32_t;

// The most fields a record may have: one bit each in SeenFields.
inline constexpr std::size_t MAX_RECORD_FIELDS = std::numeric_limits<SeenFields>::digits;

// A record's name ("Channel") and its JSON keys in field order. Built only from a fixed list of keys that outlives
// it, at most MAX_RECORD_FIELDS long: a longer record does not compile.
class RecordShape {
public:
    template <std::size_t COUNT>
    constexpr RecordShape(std::string_view name,
                          const std::array<std::string_view, COUNT>& fields) requires(COUNT <= MAX_RECORD_FIELDS)
        : name_(name), fields_(fields) {}
    template <std::size_t COUNT>
    RecordShape(std::string_view name, const std::array<std::string_view, COUNT>&& fields) = delete;

    constexpr std::string_view name() const { return name_; }
    constexpr std::span<const std::string_view> fields() const { return fields_; }

private:
    std::string_view name_;
    std::span<const std::string_view> fields_;
};

// The index of the key among the fields, or -1.
int field_index(const RecordShape& shape, std::string_view key);

// ---- From text -------------------------------------------------------------------------------------

// The elements of an array whose "[" was consumed: exactly `count`, each read by read_element(index);
// fewer fail with "invalid length", more with "trailing characters" (or "trailing comma").
template <class ReadElement>
ReadResult<void> read_array_rest(Reader& reader, std::size_t count, std::string_view expectation,
                                 ReadElement&& read_element) {
    for (std::size_t index = 0; index < count; ++index) {
        auto byte = reader.skip_whitespace();
        if (byte == ']') {
            reader.advance();
            return err(reader.error_here(invalid_length_message(index, expectation)));
        }
        if (index > 0) {
            if (!byte) {
                return err(reader.error_at_next(EOF_WHILE_PARSING_A_LIST));
            }
            if (*byte != ',') {
                return err(reader.error_at_next(EXPECTED_COMMA_OR_LIST_END));
            }
            reader.advance();
            byte = reader.skip_whitespace();
            if (byte == ']') {
                return err(reader.error_at_next(TRAILING_COMMA));
            }
            if (!byte) {
                return err(reader.error_at_next(EOF_WHILE_PARSING_A_VALUE));
            }
        } else if (!byte) {
            return err(reader.error_at_next(EOF_WHILE_PARSING_A_LIST));
        }
        if (auto element = read_element(index); !element) {
            return element;
        }
    }
    const auto byte = reader.skip_whitespace();
    if (!byte) {
        return err(reader.error_at_next(EOF_WHILE_PARSING_A_LIST));
    }
    if (*byte == ']') {
        reader.advance();
        return {};
    }
    if (*byte == ',') {
        reader.advance();
        if (reader.skip_whitespace() == ']') {
            return err(reader.error_at_next(TRAILING_COMMA));
        }
    }
    return err(reader.error_at_next(TRAILING_CHARACTERS));
}

// The members of an object whose "{" was consumed, in the order they stand: a field's value is read by
// read_field(index), any other member's value is skipped.
template <class ReadField>
ReadResult<void> read_object_rest(Reader& reader, const RecordShape& shape, ReadField&& read_field) {
    SeenFields seen = 0;
    bool first = true;
    std::string key_scratch;
    while (true) {
        auto byte = reader.skip_whitespace();
        if (byte == '}') {
            break;
        }
        if (!first) {
            if (!byte) {
                return err(reader.error_at_next(EOF_WHILE_PARSING_AN_OBJECT));
            }
            if (*byte != ',') {
                return err(reader.error_at_next(EXPECTED_COMMA_OR_OBJECT_END));
            }
            reader.advance();
            byte = reader.skip_whitespace();
        } else if (!byte) {
            return err(reader.error_at_next(EOF_WHILE_PARSING_AN_OBJECT));
        }
        first = false;
        if (!byte) {
            return err(reader.error_at_next(EOF_WHILE_PARSING_A_VALUE));
        }
        if (*byte == '}') {
            return err(reader.error_at_next(TRAILING_COMMA));
        }
        if (*byte != '"') {
            return err(reader.error_at_next(KEY_MUST_BE_A_STRING));
        }
        reader.advance();
        auto key = reader.read_string_rest_view(key_scratch);
        if (!key) {
            return err(std::move(key).error());
        }
        const int index = field_index(shape, *key);
        const SeenFields bit = index >= 0 ? SeenFields{1} << index : 0;
        if ((seen & bit) != 0) {
            return err(reader.error_here(duplicate_field_message(*key)));
        }
        if (auto colon = reader.read_object_colon(); !colon) {
            return err(std::move(colon).error());
        }
        auto member = index >= 0 ? read_field(static_cast<std::size_t>(index)) : reader.skip_value();
        if (!member) {
            return member;
        }
        seen |= bit;
    }
    reader.advance();  // the closing brace: a missing field is reported there
    for (std::size_t index = 0; index < shape.fields().size(); ++index) {
        if ((seen & (SeenFields{1} << index)) == 0) {
            return err(reader.error_here(missing_field_message(shape.fields()[index])));
        }
    }
    return {};
}

// A record in object or array form; read_field(index) reads one field at the reader's position.
template <class ReadField>
ReadResult<void> read_record(Reader& reader, const RecordShape& shape, ReadField&& read_field) {
    const auto byte = reader.skip_whitespace();
    if (!byte) {
        return err(reader.error_at_next(EOF_WHILE_PARSING_A_VALUE));
    }
    if (*byte == '{') {
        reader.advance();
        return read_object_rest(reader, shape, read_field);
    }
    if (*byte == '[') {
        reader.advance();
        const std::size_t count = shape.fields().size();
        return read_array_rest(reader, count, record_array_expectation(shape.name(), count), read_field);
    }
    return err(reader.invalid_type(record_expectation(shape.name())));
}

// An array of exactly `count` elements; anything but an array fails with "invalid type".
template <class ReadElement>
ReadResult<void> read_fixed_array(Reader& reader, std::size_t count, std::string_view expectation,
                                  ReadElement&& read_element) {
    const auto byte = reader.skip_whitespace();
    if (!byte) {
        return err(reader.error_at_next(EOF_WHILE_PARSING_A_VALUE));
    }
    if (*byte != '[') {
        return err(reader.invalid_type(expectation));
    }
    reader.advance();
    return read_array_rest(reader, count, expectation, read_element);
}

// ---- From a parsed value ---------------------------------------------------------------------------

// The first `count` elements of an array, each read by read_element(index, element); fewer fail with
// "invalid length", more (after the first `count` were read) with "expected fewer elements in array".
template <class ReadElement>
Result<void, std::string> array_elements_from_value(const Array& elements, std::size_t count,
                                                    std::string_view expectation, ReadElement&& read_element) {
    for (std::size_t index = 0; index < count; ++index) {
        if (index == elements.size()) {
            return err(invalid_length_message(index, expectation));
        }
        if (auto element = read_element(index, elements[index]); !element) {
            return element;
        }
    }
    if (elements.size() > count) {
        return err(invalid_length_message(elements.size(), EXPECTATION_FEWER_ELEMENTS));
    }
    return {};
}

// A record in object form (members in the object's order: ascending by key for parsed values) or array
// form; read_field(index, value) reads one field.
template <class ReadField>
Result<void, std::string> record_from_value(const Value& value, const RecordShape& shape, ReadField&& read_field) {
    if (value.is_array()) {
        const std::size_t count = shape.fields().size();
        return array_elements_from_value(value.as_array(), count, record_array_expectation(shape.name(), count),
                                         read_field);
    }
    if (!value.is_object()) {
        return err(invalid_type_message(describe_value(value), record_expectation(shape.name())));
    }
    SeenFields seen = 0;
    for (const auto& [key, member] : value.as_object()) {
        const int index = field_index(shape, key);
        if (index < 0) {
            continue;
        }
        const SeenFields bit = SeenFields{1} << index;
        if ((seen & bit) != 0) {
            // Only an object built in code can hold a key twice.
            return err(duplicate_field_message(key));
        }
        if (auto field = read_field(static_cast<std::size_t>(index), member); !field) {
            return field;
        }
        seen |= bit;
    }
    for (std::size_t index = 0; index < shape.fields().size(); ++index) {
        if ((seen & (SeenFields{1} << index)) == 0) {
            return err(missing_field_message(shape.fields()[index]));
        }
    }
    return {};
}

// An array of exactly `count` elements; anything but an array fails with "invalid type".
template <class ReadElement>
Result<void, std::string> fixed_array_from_value(const Value& value, std::size_t count, std::string_view expectation,
                                                 ReadElement&& read_element) {
    if (!value.is_array()) {
        return err(invalid_type_message(describe_value(value), expectation));
    }
    return array_elements_from_value(value.as_array(), count, expectation, read_element);
}

}  // namespace relvo::json
