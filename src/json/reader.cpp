#include "json/reader.hpp"

#include <algorithm>

#include "json/number_text.hpp"
#include "text/quoted.hpp"

namespace relvo::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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

ReadError Reader::error_here(std::string_view message) const { return error_at_point(message, index_); }

ReadError Reader::error_at_next(std::string_view message) const {
    return error_at_point(message, std::min(index_ + 1, input_.size()));
}

ReadResult<void> Reader::read_literal_rest(std::string_view rest) {
    for (const char expected : rest) {
        const auto byte = next();
        if (!byte) {
            return err(error_here("EOF while parsing a value"));
        }
        if (*byte != expected) {
            return err(error_here("expected ident"));
        }
    }
    return {};
}

ReadResult<void> Reader::skip_value() {
    // The open containers, innermost last: '[' or '{'. Kept on the heap so that any depth is safe.
    std::string open;
    enum class Expect { Value, Key, AfterValue };
    Expect expect = Expect::Value;
    while (true) {
        if (expect == Expect::Key) {
            const auto byte = skip_whitespace();
            if (!byte) {
                return err(error_at_next("EOF while parsing an object"));
            }
            if (*byte != '"') {
                return err(error_at_next("key must be a string"));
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
            if (open.empty()) {
                return {};
            }
            const char frame = open.back();
            const auto byte = skip_whitespace();
            if (!byte) {
                return err(error_at_next(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object"));
            }
            if (*byte == ',') {
                advance();
                expect = frame == '[' ? Expect::Value : Expect::Key;
            } else if ((*byte == ']' && frame == '[') || (*byte == '}' && frame == '{')) {
                advance();
                open.pop_back();
            } else {
                return err(error_at_next(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`"));
            }
            continue;
        }

        const auto byte = skip_whitespace();
        if (!byte) {
            return err(error_at_next("EOF while parsing a value"));
        }
        ReadResult<void> scalar;
        switch (*byte) {
        case 'n': advance(); scalar = read_literal_rest("ull"); break;
        case 't': advance(); scalar = read_literal_rest("rue"); break;
        case 'f': advance(); scalar = read_literal_rest("alse"); break;
        case '"': advance(); scalar = skip_string_rest(); break;
        case '[':
        case '{': {
            advance();
            const char closing = *byte == '[' ? ']' : '}';
            const auto first = skip_whitespace();
            if (!first) {
                return err(error_at_next(*byte == '[' ? "EOF while parsing a list" : "EOF while parsing an object"));
            }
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
            return err(error_at_next("expected value"));
        }
        if (!scalar) {
            return scalar;
        }
        expect = Expect::AfterValue;
    }
}

ReadError Reader::invalid_type(std::string_view expected) {
    std::string found;
    const auto byte = peek();
    if (!byte) {
        return error_at_next("expected value");
    }
    switch (*byte) {
    case 'n':
        advance();
        if (auto literal = read_literal_rest("ull"); !literal) return std::move(literal).error();
        found = "null";
        break;
    case 't':
        advance();
        if (auto literal = read_literal_rest("rue"); !literal) return std::move(literal).error();
        found = "boolean `true`";
        break;
    case 'f':
        advance();
        if (auto literal = read_literal_rest("alse"); !literal) return std::move(literal).error();
        found = "boolean `false`";
        break;
    case '"': {
        advance();
        auto text = read_string_rest();
        if (!text) return std::move(text).error();
        found = "string " + text::quote_text(*text);
        break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: {
        if (*byte != '-' && !is_digit(*byte)) {
            return error_at_next("expected value");
        }
        auto number = read_number();
        if (!number) return std::move(number).error();
        found = describe_number(*number);
        break;
    }
    }
    std::string message = "invalid type: ";
    message += found;
    message += ", expected ";
    message += expected;
    return error_here(message);
}

ReadResult<void> Reader::read_object_colon() {
    const auto colon = skip_whitespace();
    if (!colon) {
        return err(error_at_next("EOF while parsing an object"));
    }
    if (*colon != ':') {
        return err(error_at_next("expected `:`"));
    }
    advance();
    return {};
}

ReadResult<void> Reader::finish() {
    if (skip_whitespace()) {
        return err(error_at_next("trailing characters"));
    }
    return {};
}

std::string describe_number(const Number& number) {
    std::string text;
    switch (number.kind) {
    case Number::Kind::Unsigned:
        text = "integer `" + std::to_string(number.unsigned_value) + "`";
        break;
    case Number::Kind::Signed:
        text = "integer `" + std::to_string(number.signed_value) + "`";
        break;
    case Number::Kind::Float:
        text = "floating point `";
        append_float_description(text, number.float_value);
        text += '`';
        break;
    }
    return text;
}

std::string describe_value(const Value& value) {
    if (value.is_null()) return "null";
    if (value.is_bool()) return value.as_bool() ? "boolean `true`" : "boolean `false`";
    if (value.is_number()) return describe_number(value.as_number());
    if (value.is_string()) return "string " + text::quote_text(value.as_string());
    if (value.is_array()) return "sequence";
    return "map";
}

}  // namespace relvo::json
