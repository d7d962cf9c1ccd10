/*
 * Holds the Reader's cursor work. A byte index into the input only moves forward, and on it sit
 * the white-space and literal checks, a non-recursive skip of a whole value, the invalid-type
 * failure that describes what it finds, and the end-of-document check. Every failure is built by
 * error_at_point, which turns a byte offset into the line and column suffix by scanning the input
 * before it. Callers look ahead with skip_whitespace and consume with advance, so most errors are
 * placed with error_at_next on the byte being looked at.
 */
#include "json/reader.hpp"

#include <algorithm>

#include "json/messages.hpp"

namespace relvo::json {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_whitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::optional<char> Reader::skip_whitespace() {
    while (index_ < input_.size() && is_whitespace(input_[index_])) {
        ++index_;
    }
    return peek();
}

std::optional<char> Reader::peek() const {
    if (index_ < input_.size()) {
        return input_[index_];
    }
    return std::nullopt;
}

std::optional<char> Reader::next() {
    if (index_ < input_.size()) {
        return input_[index_++];
    }
    return std::nullopt;
}

ReadError Reader::error_at_point(std::string_view message, std::size_t point) const {
    const std::string_view before = input_.substr(0, point);
    const std::size_t last_line_feed = before.rfind('\n');
    const std::size_t line_start = last_line_feed == std::string_view::npos ? 0 : last_line_feed + 1;
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    std::string error(message);
    error += " at line ";
    error += std::to_string(line);
    error += " column ";
    error += std::to_string(point - line_start);
    return error;
}

ReadError Reader::error_here(std::string_view message) const {
    return error_at_point(message, index_);
}

ReadError Reader::error_at_next(std::string_view message) const {
    // The point is clamped so that at the end of the input it equals the input's size and never
    // goes past it.
    return error_at_point(message, std::min(index_ + 1, input_.size()));
}

// Each byte is consumed before it is compared, so error_here points at the wrong byte or the last
// byte read. For example, "nu" ends with "EOF while parsing a value".
ReadResult<void> Reader::read_literal_rest(std::string_view rest) {
    for (const char expected : rest) {
        const auto byte = next();
        if (!byte) {
            return err(error_here(EOF_WHILE_PARSING_A_VALUE));
        }
        if (*byte != expected) {
            return err(error_here(EXPECTED_IDENT));
        }
    }
    return {};
}

ReadResult<void> Reader::skip_value() {
    // The open containers, innermost last: '[' or '{'. Kept on the heap so that any depth is safe.
    std::string open;
    // Value means a value must start at the next non-blank byte. Key means a member key must start
    // there, inside an object. AfterValue means a value just ended, and the innermost open
    // container decides whether a ',' or its own closer may follow.
    enum class Expect { Value, Key, AfterValue };
    Expect expect = Expect::Value;
    while (true) {
        if (expect == Expect::Key) {
            const auto byte = skip_whitespace();
            if (!byte) {
                return err(error_at_next(EOF_WHILE_PARSING_AN_OBJECT));
            }
            if (*byte != '"') {
                return err(error_at_next(KEY_MUST_BE_A_STRING));
            }
            advance();
            if (auto key = skip_string_rest(); !key) {
                return key;
            }
            if (auto colon = read_object_colon(); !colon) {
                return colon;
            }
            expect = Expect::Value;
            continue;
        }
        if (expect == Expect::AfterValue) {
            // With no open container, the top-level value is complete, and nothing after it is
            // read.
            if (open.empty()) {
                return {};
            }
            const char frame = open.back();
            const auto byte = skip_whitespace();
            if (!byte) {
                return err(error_at_next(frame == '[' ? EOF_WHILE_PARSING_A_LIST : EOF_WHILE_PARSING_AN_OBJECT));
            }
            if (*byte == ',') {
                advance();
                expect = frame == '[' ? Expect::Value : Expect::Key;
            } else if ((*byte == ']' && frame == '[') || (*byte == '}' && frame == '{')) {
                advance();
                open.pop_back();
            } else {
                return err(error_at_next(frame == '[' ? EXPECTED_COMMA_OR_LIST_END : EXPECTED_COMMA_OR_OBJECT_END));
            }
            continue;
        }

        const auto byte = skip_whitespace();
        if (!byte) {
            return err(error_at_next(EOF_WHILE_PARSING_A_VALUE));
        }
        ReadResult<void> scalar;
        switch (*byte) {
        case 'n':
            advance();
            scalar = read_literal_rest("ull");
            break;
        case 't':
            advance();
            scalar = read_literal_rest("rue");
            break;
        case 'f':
            advance();
            scalar = read_literal_rest("alse");
            break;
        case '"':
            advance();
            scalar = skip_string_rest();
            break;
        case '[':
        case '{': {
            advance();
            const char closing = *byte == '[' ? ']' : '}';
            const auto first = skip_whitespace();
            if (!first) {
                return err(error_at_next(*byte == '[' ? EOF_WHILE_PARSING_A_LIST : EOF_WHILE_PARSING_AN_OBJECT));
            }
            // An empty container is closed at once and never pushed, so every frame in open holds
            // at least one member. The Key state is therefore entered only where a key must
            // follow.
            if (*first == closing) {
                advance();
                expect = Expect::AfterValue;
            } else {
                open += *byte;
                expect = *byte == '[' ? Expect::Value : Expect::Key;
            }
            continue;
        }
        default:
            if (*byte == '-' || is_digit(*byte)) {
                scalar = skip_number();
                break;
            }
            return err(error_at_next(EXPECTED_VALUE));
        }
        if (!scalar) {
            return scalar;
        }
        expect = Expect::AfterValue;
    }
}

// Scalars are consumed so that they can be described, which leaves the cursor past the found
// value, and error_here places the message on its last byte. Arrays and objects are named by kind
// only, and nothing of them is consumed.
ReadError Reader::invalid_type(std::string_view expected) {
    std::string found;
    const auto byte = peek();
    if (!byte) {
        return error_at_next(EXPECTED_VALUE);
    }
    switch (*byte) {
    case 'n':
        advance();
        // A malformed literal reports its own syntax error instead of the type message.
        if (auto literal = read_literal_rest("ull"); !literal) return std::move(literal).error();
        found = FOUND_NULL;
        break;
    case 't':
        advance();
        if (auto literal = read_literal_rest("rue"); !literal) return std::move(literal).error();
        found = FOUND_TRUE;
        break;
    case 'f':
        advance();
        if (auto literal = read_literal_rest("alse"); !literal) return std::move(literal).error();
        found = FOUND_FALSE;
        break;
    case '"': {
        advance();
        auto text = read_string_rest();
        if (!text) return std::move(text).error();
        found = describe_string(*text);
        break;
    }
    case '[': found = FOUND_SEQUENCE; break;
    case '{': found = FOUND_MAP; break;
    default: {
        if (*byte != '-' && !is_digit(*byte)) {
            return error_at_next(EXPECTED_VALUE);
        }
        auto number = read_number();
        if (!number) return std::move(number).error();
        found = describe_number(*number);
        break;
    }
    }
    return error_here(invalid_type_message(found, expected));
}

ReadResult<void> Reader::read_object_colon() {
    const auto colon = skip_whitespace();
    if (!colon) {
        return err(error_at_next(EOF_WHILE_PARSING_AN_OBJECT));
    }
    if (*colon != ':') {
        return err(error_at_next(EXPECTED_COLON));
    }
    advance();
    return {};
}

ReadResult<void> Reader::finish() {
    // Any byte left after the white space is skipped counts as trailing, whatever it is.
    if (skip_whitespace()) {
        return err(error_at_next(TRAILING_CHARACTERS));
    }
    return {};
}

}  // namespace relvo::json
