/*
 * Checks the two number writers. append_float_description writes a double positionally with its
 * shortest digits and always a fraction. append_number_json writes integers exactly and marks
 * floats, using an exponent for small ones. Each case appends to an empty string and compares the
 * whole text.
 */
#include "json/number_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace relvo::json {
namespace {

TEST(FloatDescription, ShortestDigitsPositionalAlwaysWithAFraction) {
    struct Case {
        double value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {1.5, "1.5"},
        {1.0, "1.0"},
        {100.0, "100.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {1e-7, "0.0000001"},
        {1e21, "1000000000000000000000.0"},
        {18446744073709551616.0, "18446744073709552000.0"},
        {-2.5, "-2.5"},
        {1e300, "1" + std::string(300, '0') + ".0"},
        {5e-324, "0." + std::string(323, '0') + "5"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_float_description(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}

TEST(NumberJson, IntegersExactFloatsMarked) {
    struct Case {
        Number number;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Number::from_unsigned(0), "0"},
        {Number::from_unsigned(18446744073709551615u), "18446744073709551615"},
        {Number::from_signed(-9223372036854775807 - 1), "-9223372036854775808"},
        {Number::from_float(2.0), "2.0"},
        {Number::from_float(2.5e-8), "2.5e-08"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_number_json(out, c.number);
        EXPECT_EQ(out, c.text);
    }
}

}  // namespace
}  // namespace relvo::json
