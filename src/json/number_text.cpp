#include "json/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace relvo::json {
namespace {

bool looks_like_integer(std::string_view digits) {
    return digits.find_first_of(".eE") == std::string_view::npos;
}

}  // namespace

void append_float_json(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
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
    // The largest double in positional notation has 309 integer digits; the smallest subnormal needs
    // 324 fraction digits plus "-0.".
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    const std::string_view digits(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    out += digits;
    if (looks_like_integer(digits)) {
        out += ".0";
    }
}

void append_number_json(std::string& out, const Number& number) {
    switch (number.kind) {
    case Number::Kind::Unsigned:
        out += std::to_string(number.unsigned_value);
        return;
    case Number::Kind::Signed:
        out += std::to_string(number.signed_value);
        return;
    case Number::Kind::Float:
        append_float_json(out, number.float_value);
        return;
    }
}

}  // namespace relvo::json
