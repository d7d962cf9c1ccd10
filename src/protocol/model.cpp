/*
 * Maps function and time base codes to their JSON and enumerator names by indexing fixed tables
 * with the enumeration's byte. It also builds diagnostic texts of times and channels from the
 * enumerator names. Each table's order must match its enumeration's numbers, because the index is
 * the code itself.
 */
#include "protocol/model.hpp"

#include <array>

namespace relvo::protocol {
namespace {

// Index i holds the JSON name of Func code i. A new function needs its name at its number here, in
// the enumerator table below and in model_json.cpp's reader table.
constexpr std::array<std::string_view, FUNC_MAX + 1> FUNC_JSON_NAMES = {"null",   "direct", "anzug", "abfall", "blink",
                                                                        "period", "puls",   "puls0", "cross"};
constexpr std::array<std::string_view, FUNC_MAX + 1> FUNC_ENUMERATOR_NAMES = {
    "Null", "Direct", "Anzug", "Abfall", "Blink", "Period", "Puls", "Puls0", "Cross"};
constexpr std::array<std::string_view, TIME_BASE_MAX + 1> TIME_BASE_JSON_NAMES = {"ms", "s", "min", "h"};
constexpr std::array<std::string_view, TIME_BASE_MAX + 1> TIME_BASE_ENUMERATOR_NAMES = {"Ms", "S", "Min", "H"};

// Values outside the enumerations cannot be built from JSON or from the module's lines (both check the
// number); should one appear anyway, it gets a name that cannot pass for a real one.
template <std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, std::uint8_t number) {
    // A code past the table, e.g. 9 for the nine functions, gives "?" instead of reading past the
    // array.
    return number < N ? names[number] : std::string_view("?");
}

}  // namespace

std::string_view func_json_name(Func func) {
    return name_of(FUNC_JSON_NAMES, static_cast<std::uint8_t>(func));
}

std::string_view func_enumerator_name(Func func) {
    return name_of(FUNC_ENUMERATOR_NAMES, static_cast<std::uint8_t>(func));
}

std::string_view time_base_json_name(TimeBase base) {
    return name_of(TIME_BASE_JSON_NAMES, static_cast<std::uint8_t>(base));
}

std::string_view time_base_enumerator_name(TimeBase base) {
    return name_of(TIME_BASE_ENUMERATOR_NAMES, static_cast<std::uint8_t>(base));
}

std::string time_diagnostic(const Time& time) {
    std::string text = "Time { value: ";
    text += std::to_string(time.value);
    text += ", base: ";
    text += time_base_enumerator_name(time.base);
    text += " }";
    return text;
}

std::string channel_diagnostic(const Channel& channel) {
    std::string text = "Channel { func: ";
    text += func_enumerator_name(channel.func);
    text += ", inputs: ";
    text += std::to_string(channel.inputs);
    text += ", t1: ";
    // Nested times appear in their own diagnostic form, e.g. "t1: Time { value: 3, base: S }".
    text += time_diagnostic(channel.t1);
    text += ", t2: ";
    text += time_diagnostic(channel.t2);
    text += ", negate: ";
    text += std::to_string(channel.negate);
    text += " }";
    return text;
}

}  // namespace relvo::protocol
