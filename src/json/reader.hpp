// A pull reader over the bytes of one JSON text: white space, strings, numbers, literals, skipping whole
// values, and failures with their " at line {} column {}" suffix (the texts are in messages.hpp). Builds no
// values and knows no record; the typed readers (record_reader.hpp, scalar_reader.hpp) and the value parser
// stand on it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "json/value.hpp"

namespace relvo::json {

// Every failure of a read from text: the message with the position suffix.
using ReadError = std::string;

template <class T>
using ReadResult = Result<T, ReadError>;

class Reader {
public:
    explicit Reader(std::string_view input) : input_(input) {}

    // Skips space, tab, LF and CR (nothing else is white space) and returns the next byte without
    // consuming it, or nothing at the end of the input.
    std::optional<char> skip_whitespace();
    std::optional<char> peek() const;
    void advance() { ++index_; }

    // An error whose position is the last byte consumed (column 0 when nothing was consumed on the line).
    ReadError error_here(std::string_view message) const;
    // An error whose position is the byte being looked at (the last byte when at the end).
    ReadError error_at_next(std::string_view message) const;

    // The rest of a string whose opening quote was consumed, escapes undone; must be valid UTF-8.
    ReadResult<std::string> read_string_rest();
    // The same, without copying when the string holds no escape: the view points into the input, or
    // into `scratch` when escapes had to be undone. For keys and names that are only compared.
    ReadResult<std::string_view> read_string_rest_view(std::string& scratch);
    // A number; the next byte is "-" or a digit. Integers beyond the 64-bit ranges, and -0, are floats.
    ReadResult<Number> read_number();
    // The rest of a literal whose first letter was consumed ("ull" after "n").
    ReadResult<void> read_literal_rest(std::string_view rest);
    // Checks and passes over one whole value at any depth without recursion.
    ReadResult<void> skip_value();
    // The failure for a value that the caller cannot take: "invalid type: {found}, expected {expected}",
    // where found is read from the input to describe it; a syntax error met on the way wins, and a byte
    // that starts no value gives "expected value".
    ReadError invalid_type(std::string_view expected);
    // Passes over the white space and the ":" between an object member's key and its value.
    ReadResult<void> read_object_colon();
    // Fails with "trailing characters" when anything but white space follows.
    ReadResult<void> finish();

private:
    std::optional<char> next();
    ReadResult<void> skip_string_rest();
    ReadResult<void> skip_number();
    ReadResult<void> read_escape(std::string* out);
    ReadResult<unsigned> read_hex_escape();
    ReadError error_at_point(std::string_view message, std::size_t point) const;

    std::string_view input_;
    std::size_t index_ = 0;
};

// One whole JSON text: the value that read_one(reader) reads, then nothing but white space.
template <class ReadOne>
auto read_document(std::string_view input, ReadOne&& read_one) -> decltype(read_one(std::declval<Reader&>())) {
    Reader reader(input);
    auto value = read_one(reader);
    if (!value) {
        return value;
    }
    if (auto end = reader.finish(); !end) {
        return err(std::move(end).error());
    }
    return value;
}

}  // namespace relvo::json
