#include "json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "json/number_text.hpp"
#include "text/quoted.hpp"

namespace relvo::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that end a plain run inside a string: the closing quote, an escape, or a control character.
bool ends_string_run(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '"' || byte == '\\' || byte < 0x20;
}

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char second_min = 0x80;
        unsigned char second_max = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) second_min = 0xA0;
            if (lead == 0xED) second_max = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) second_min = 0x90;
            if (lead == 0xF4) second_max = 0x8F;
        } else {
            return false;
        }
        if (size - i < length) {
            return false;
        }
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < second_min || second > second_max) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            const auto continuation = static_cast<unsigned char>(text[i + k]);
            if (continuation < 0x80 || continuation > 0xBF) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

void append_code_point(std::string& out, unsigned code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// Whether a decimal number that the float parser found out of range is too large (rather than too
// small, which reads as zero): the sign of its decimal magnitude decides, and out-of-range
// magnitudes are in the hundreds, so a saturated exponent is exact enough.
bool is_overflow(std::string_view lexeme) {
    std::size_t i = lexeme.front() == '-' ? 1 : 0;
    std::int64_t magnitude = 0;
    bool seen_nonzero = false;
    for (; i < lexeme.size() && is_digit(lexeme[i]); ++i) {
        if (seen_nonzero) {
            ++magnitude;
        } else if (lexeme[i] != '0') {
            seen_nonzero = true;
            magnitude = 1;
        }
    }
    if (i < lexeme.size() && lexeme[i] == '.') {
        for (++i; i < lexeme.size() && is_digit(lexeme[i]); ++i) {
            if (!seen_nonzero) {
                if (lexeme[i] != '0') {
                    seen_nonzero = true;
                } else {
                    --magnitude;
                }
            }
        }
    }
    std::int64_t exponent = 0;
    if (i < lexeme.size()) {  // 'e' or 'E'
        ++i;
        bool negative = false;
        if (lexeme[i] == '+' || lexeme[i] == '-') {
            negative = lexeme[i] == '-';
            ++i;
        }
        for (; i < lexeme.size(); ++i) {
            exponent = std::min<std::int64_t>(exponent * 10 + (lexeme[i] - '0'), 1'000'000'000);
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    return magnitude + exponent > 0;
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

ReadError Reader::error_here(std::string_view message) const { return error_at_point(message, index_); }

ReadError Reader::error_at_next(std::string_view message) const {
    return error_at_point(message, std::min(index_ + 1, input_.size()));
}

ReadResult<unsigned> Reader::read_hex_escape() {
    if (input_.size() - index_ < 4) {
        index_ = input_.size();
        return err(error_here("EOF while parsing a string"));
    }
    unsigned value = 0;
    bool valid = true;
    for (std::size_t k = 0; k < 4; ++k) {
        const int digit = hex_digit_value(input_[index_ + k]);
        valid = valid && digit >= 0;
        value = value * 16 + static_cast<unsigned>(std::max(digit, 0));
    }
    index_ += 4;
    if (!valid) {
        return err(error_here("invalid escape"));
    }
    return value;
}

// One escape after its backslash; appends the character to `out` unless it is null (when skipping).
ReadResult<void> Reader::read_escape(std::string* out) {
    const auto escape = next();
    if (!escape) {
        return err(error_here("EOF while parsing a string"));
    }
    char simple = 0;
    switch (*escape) {
    case '"': simple = '"'; break;
    case '\\': simple = '\\'; break;
    case '/': simple = '/'; break;
    case 'b': simple = '\b'; break;
    case 'f': simple = '\f'; break;
    case 'n': simple = '\n'; break;
    case 'r': simple = '\r'; break;
    case 't': simple = '\t'; break;
    case 'u': break;
    default: return err(error_here("invalid escape"));
    }
    if (*escape != 'u') {
        if (out != nullptr) {
            *out += simple;
        }
        return {};
    }
    auto first = read_hex_escape();
    if (!first) {
        return err(std::move(first).error());
    }
    if (out == nullptr) {
        // A skipped string is only checked for its syntax; which code points it names does not matter.
        return {};
    }
    const unsigned leading = *first;
    if (leading >= 0xDC00 && leading <= 0xDFFF) {
        return err(error_here("lone leading surrogate in hex escape"));
    }
    if (leading < 0xD800 || leading > 0xDBFF) {
        append_code_point(*out, leading);
        return {};
    }
    // A leading surrogate must be followed at once by the escape of a trailing one.
    for (const char expected : {'\\', 'u'}) {
        const auto following = next();
        if (!following) {
            return err(error_here("EOF while parsing a string"));
        }
        if (*following != expected) {
            return err(error_here("unexpected end of hex escape"));
        }
    }
    auto second = read_hex_escape();
    if (!second) {
        return err(std::move(second).error());
    }
    const unsigned trailing = *second;
    if (trailing < 0xDC00 || trailing > 0xDFFF) {
        return err(error_here("lone leading surrogate in hex escape"));
    }
    append_code_point(*out, 0x10000 + ((leading - 0xD800) << 10) + (trailing - 0xDC00));
    return {};
}

ReadResult<std::string> Reader::read_string_rest() {
    std::string out;
    while (true) {
        const std::size_t run_start = index_;
        while (index_ < input_.size() && !ends_string_run(input_[index_])) {
            ++index_;
        }
        out.append(input_.substr(run_start, index_ - run_start));
        const auto byte = next();
        if (!byte) {
            return err(error_here("EOF while parsing a string"));
        }
        if (*byte == '"') {
            if (!is_valid_utf8(out)) {
                return err(error_here("invalid unicode code point"));
            }
            return out;
        }
        if (*byte != '\\') {
            return err(error_here("control character (\\u0000-\\u001F) found while parsing a string"));
        }
        if (auto escaped = read_escape(&out); !escaped) {
            return err(std::move(escaped).error());
        }
    }
}

ReadResult<void> Reader::skip_string_rest() {
    while (true) {
        while (index_ < input_.size() && !ends_string_run(input_[index_])) {
            ++index_;
        }
        const auto byte = next();
        if (!byte) {
            return err(error_here("EOF while parsing a string"));
        }
        if (*byte == '"') {
            return {};
        }
        if (*byte != '\\') {
            return err(error_here("control character (\\u0000-\\u001F) found while parsing a string"));
        }
        if (auto escaped = read_escape(nullptr); !escaped) {
            return err(std::move(escaped).error());
        }
    }
}

ReadResult<Number> Reader::read_number() {
    const std::size_t start = index_;
    const bool negative = peek() == '-';
    if (negative) {
        advance();
    }
    const auto first = next();
    if (!first) {
        return err(error_here("EOF while parsing a value"));
    }
    std::uint64_t significand = 0;
    bool too_long = false;  // more integer digits than 64 bits hold: read as a float
    if (*first == '0') {
        if (const auto following = peek(); following && is_digit(*following)) {
            return err(error_at_next("invalid number"));
        }
    } else if (*first >= '1' && *first <= '9') {
        significand = static_cast<std::uint64_t>(*first - '0');
        while (const auto digit = peek()) {
            if (!is_digit(*digit)) {
                break;
            }
            const auto digit_value = static_cast<std::uint64_t>(*digit - '0');
            if (!too_long && significand > (std::numeric_limits<std::uint64_t>::max() - digit_value) / 10) {
                too_long = true;
            }
            significand = significand * 10 + digit_value;
            advance();
        }
    } else {
        return err(error_here("invalid number"));
    }

    bool is_float = too_long;
    if (peek() == '.') {
        advance();
        std::size_t fraction_digits = 0;
        while (const auto digit = peek()) {
            if (!is_digit(*digit)) {
                break;
            }
            ++fraction_digits;
            advance();
        }
        if (fraction_digits == 0) {
            return err(error_at_next(peek() ? "invalid number" : "EOF while parsing a value"));
        }
        is_float = true;
    }
    if (peek() == 'e' || peek() == 'E') {
        advance();
        if (peek() == '+' || peek() == '-') {
            advance();
        }
        const auto digit = next();
        if (!digit) {
            return err(error_here("EOF while parsing a value"));
        }
        if (!is_digit(*digit)) {
            return err(error_here("invalid number"));
        }
        while (const auto more = peek()) {
            if (!is_digit(*more)) {
                break;
            }
            advance();
        }
        is_float = true;
    }

    if (!is_float) {
        if (!negative) {
            return Number::from_unsigned(significand);
        }
        constexpr auto most_negative_magnitude = std::uint64_t{1} << 63;
        if (significand == 0 || significand > most_negative_magnitude) {
            // -0 has no integer form, and magnitudes past the signed range become floats.
            return Number::from_float(-static_cast<double>(significand));
        }
        return Number::from_signed(significand == most_negative_magnitude
                                       ? std::numeric_limits<std::int64_t>::min()
                                       : -static_cast<std::int64_t>(significand));
    }
    const std::string_view lexeme = input_.substr(start, index_ - start);
    double value = 0.0;
    const auto converted = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
    if (converted.ec == std::errc::result_out_of_range) {
        if (is_overflow(lexeme)) {
            return err(error_here("number out of range"));
        }
        value = negative ? -0.0 : 0.0;
    }
    return Number::from_float(value);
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

// Passes over a number without converting it: skipped numbers are never out of range.
ReadResult<void> Reader::skip_number() {
    if (peek() == '-') {
        advance();
    }
    const auto first = next();
    if (first == '0') {
        if (const auto following = peek(); following && is_digit(*following)) {
            return err(error_at_next("invalid number"));
        }
    } else if (first && *first >= '1' && *first <= '9') {
        while (peek() && is_digit(*peek())) {
            advance();
        }
    } else {
        return err(error_here("invalid number"));
    }
    if (peek() == '.') {
        advance();
        if (!peek() || !is_digit(*peek())) {
            return err(error_at_next("invalid number"));
        }
        while (peek() && is_digit(*peek())) {
            advance();
        }
    }
    if (peek() == 'e' || peek() == 'E') {
        advance();
        if (peek() == '+' || peek() == '-') {
            advance();
        }
        const auto digit = next();
        if (!digit || !is_digit(*digit)) {
            return err(error_here("invalid number"));
        }
        while (peek() && is_digit(*peek())) {
            advance();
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
            const auto colon = skip_whitespace();
            if (!colon) {
                return err(error_at_next("EOF while parsing an object"));
            }
            if (*colon != ':') {
                return err(error_at_next("expected `:`"));
            }
            advance();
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
