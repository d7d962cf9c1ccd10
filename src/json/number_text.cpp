/*
 * Appends decimal text for numbers to a caller's string and never clears it. append_float_json and
 * append_number_json give the JSON form, and append_float_description gives the positional form
 * that messages use. Both float forms start from the shortest round-trip output of std::to_chars;
 * the description asks for scientific form and then lays out its digits again.
 */
#include "json/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace relvo::json {
namespace {

bool looks_like_integer(std::string_view digits) {
    // The shortest to_chars text of 100.0 is "100", which has no '.', 'e' or 'E', so the caller
    // appends ".0". The text "1e+300" keeps its exponent and gets nothing added.
    return digits.find_first_of(".eE") == std::string_view::npos;
}

}  // namespace

void append_float_json(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The shortest text of any finite double fits well within 32 bytes, so to_chars is never short
    // of room here.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view digits(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    out += digits;
    if (looks_like_integer(digits)) {
        out += ".0";
    }
}

void append_float_description(std::string& out, double value) {
    if (!std::isfinite(value)) {
        // Never read from JSON; kept readable for values built in code.
        out += std::isnan(value) ? "NaN" : (value > 0 ? "inf" : "-inf");
        return;
    }
    // The shortest round-trip digits come in scientific form ("-1.2345e+21"); they are then laid out
    // positionally, padded with zeros, so that large values show no invented digits.
    std::array<char, 32> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t exponent_mark = text.find('e');
    std::string_view mantissa = text.substr(0, exponent_mark);
    int exponent = 0;
    // std::from_chars for integers accepts a leading '-' but not '+', so a '+' after the 'e' is
    // stepped over first.
    std::from_chars(text.data() + exponent_mark + (text[exponent_mark + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    if (mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    // The value is 0.d1d2d3... times ten to the power point.
    const int point = exponent + 1;
    const int digit_count = static_cast<int>(digits.size());
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= digit_count) {
        out += digits;
        out.append(static_cast<std::size_t>(point - digit_count), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    }
}

void append_number_json(std::string& out, const Number& number) {
    switch (number.kind) {
    case Number::Kind::Unsigned: out += std::to_string(number.unsigned_value); return;
    case Number::Kind::Signed: out += std::to_string(number.signed_value); return;
    case Number::Kind::Float: append_float_json(out, number.float_value); return;
    }
}

}  // namespace relvo::json
