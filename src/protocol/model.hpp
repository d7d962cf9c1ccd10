// The module's configuration vocabulary: functions, time bases, times, channels and the watchdog.
// Plain one-byte values; nothing here checks ranges or talks to a port. JSON forms live in model_json.hpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace relvo::protocol {

inline constexpr std::size_t CHANNEL_COUNT = 8;

// The function of a channel; the numbers are the module's and the legacy files' codes.
enum class Func : std::uint8_t {
    Null = 0,
    Direct = 1,
    Anzug = 2,   // turn-on delay
    Abfall = 3,  // turn-off delay
    Blink = 4,
    Period = 5,
    Puls = 6,   // on-pulse
    Puls0 = 7,  // off-pulse
    Cross = 8,  // remote / cross
};
inline constexpr std::uint8_t FUNC_MAX = 8;

// The unit of a time; one step of the value is 100 ms, 1 s, 1 min or 1 h.
enum class TimeBase : std::uint8_t { Ms = 0, S = 1, Min = 2, H = 3 };
inline constexpr std::uint8_t TIME_BASE_MAX = 3;

struct Time {
    std::uint8_t value = 0;
    TimeBase base = TimeBase::Ms;
    friend bool operator==(const Time&, const Time&) = default;
};

struct Channel {
    Func func = Func::Null;
    std::uint8_t inputs = 0;  // bit i: input i drives the channel
    Time t1;
    Time t2;
    std::uint8_t negate = 0;  // bit i: input i is taken inverted
    friend bool operator==(const Channel&, const Channel&) = default;
};

using ChannelList = std::array<Channel, CHANNEL_COUNT>;

struct Watchdog {
    std::uint8_t timeout_tenths = 0;  // 0 switches the watchdog off
    std::uint8_t outputs = 0;         // bit i: output i is switched on when it runs out
    friend bool operator==(const Watchdog&, const Watchdog&) = default;
};

// JSON names ("null", "direct", … / "ms", "s", "min", "h") and enumerator names ("Null", "Ms", …).
std::string_view func_json_name(Func func);
std::string_view func_enumerator_name(Func func);
std::string_view time_base_json_name(TimeBase base);
std::string_view time_base_enumerator_name(TimeBase base);

// Diagnostic texts, e.g. "Time { value: 3, base: S }". Never shown to the user.
std::string time_diagnostic(const Time& time);
std::string channel_diagnostic(const Channel& channel);

}  // namespace relvo::protocol
