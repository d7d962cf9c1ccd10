// Decimal texts of JSON numbers: the form the writers put into JSON and the form that messages use to
// describe a number that was found. Pure functions; nothing here parses.
#pragma once

#include <string>

#include "json/value.hpp"

namespace relvo::json {

// A float as JSON: the shortest text that reads back to the same double, with ".0" added when it would
// otherwise look like an integer (100.0, 1.5, 1e+300). Infinities and NaN, which JSON cannot hold, as null.
void append_float_json(std::string& out, double value);

// A float as messages show it: shortest round-trip digits in positional notation, never an exponent,
// always with a fraction (1.0, 100.0, 0.0000001, -0.0).
void append_float_description(std::string& out, double value);

// Any number as JSON: integers in decimal with their sign, floats as append_float_json.
void append_number_json(std::string& out, const Number& number);

}  // namespace relvo::json
