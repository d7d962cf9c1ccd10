// The number part of the Reader: the digit rules of JSON numbers, exact integers, floats and their
// range. The rest of the Reader is in reader.cpp, its strings in reader_string.cpp.
#include "json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "json/messages.hpp"

namespace relvo::json {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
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

ReadResult<Number> Reader::read_number() {
    const std::size_t start = index_;
    const bool negative = peek() == '-';
    if (negative) {
        advance();
    }
    const auto first = next();
    if (!first) {
        return err(error_here(EOF_WHILE_PARSING_A_VALUE));
    }
    std::uint64_t significand = 0;
    bool too_long = false;  // more integer digits than 64 bits hold: read as a float
    if (*first == '0') {
        if (const auto following = peek(); following && is_digit(*following)) {
            return err(error_at_next(INVALID_NUMBER));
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
        return err(error_here(INVALID_NUMBER));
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
            return err(error_at_next(peek() ? INVALID_NUMBER : EOF_WHILE_PARSING_A_VALUE));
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
            return err(error_here(EOF_WHILE_PARSING_A_VALUE));
        }
        if (!is_digit(*digit)) {
            return err(error_here(INVALID_NUMBER));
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
        constexpr auto MOST_NEGATIVE_MAGNITUDE = std::uint64_t{1} << 63;
        if (significand == 0 || significand > MOST_NEGATIVE_MAGNITUDE) {
            // -0 has no integer form, and magnitudes past the signed range become floats.
            return Number::from_float(-static_cast<double>(significand));
        }
        return Number::from_signed(significand == MOST_NEGATIVE_MAGNITUDE ? std::numeric_limits<std::int64_t>::min()
                                                                          : -static_cast<std::int64_t>(significand));
    }
    const std::string_view lexeme = input_.substr(start, index_ - start);
    double value = 0.0;
    const auto converted = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
    if (converted.ec == std::errc::result_out_of_range) {
        if (is_overflow(lexeme)) {
            return err(error_here(NUMBER_OUT_OF_RANGE));
        }
        value = negative ? -0.0 : 0.0;
    }
    return Number::from_float(value);
}

// Passes over a number without converting it: skipped numbers are never out of range.
ReadResult<void> Reader::skip_number() {
    if (peek() == '-') {
        advance();
    }
    const auto first = next();
    if (first == '0') {
        if (const auto following = peek(); following && is_digit(*following)) {
            return err(error_at_next(INVALID_NUMBER));
        }
    } else if (first && *first >= '1' && *first <= '9') {
        while (peek() && is_digit(*peek())) {
            advance();
        }
    } else {
        return err(error_here(INVALID_NUMBER));
    }
    if (peek() == '.') {
        advance();
        if (!peek() || !is_digit(*peek())) {
            return err(error_at_next(INVALID_NUMBER));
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
            return err(error_here(INVALID_NUMBER));
        }
        while (peek() && is_digit(*peek())) {
            advance();
        }
    }
    return {};
}

}  // namespace relvo::json
