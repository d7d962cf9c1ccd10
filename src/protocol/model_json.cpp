/*
 * Reads and writes the configuration records as JSON along two parallel reader paths, plus compact
 * and pretty writers. One reader path pulls values from a json::Reader and the other from parsed
 * json::Value trees. Each record reader starts from a default-built record and hands a field
 * callback to a shared record or fixed-array helper. The callback stores each field through
 * assign, so a field error is passed back through the helper and returned unchanged. Enumerations
 * are read by their index in the name tables, which must keep the enumerations' numeric order.
 */
#include "protocol/model_json.hpp"

#include <array>

#include "json/record_reader.hpp"
#include "json/scalar_reader.hpp"

namespace relvo::protocol {
namespace {

// These names must equal model.cpp's JSON name tables, which the writers use; if they differed,
// written text would not read back here.
constexpr std::array<std::string_view, FUNC_MAX + 1> FUNC_NAMES = {"null",   "direct", "anzug", "abfall", "blink",
                                                                   "period", "puls",   "puls0", "cross"};
constexpr std::array<std::string_view, TIME_BASE_MAX + 1> TIME_BASE_NAMES = {"ms", "s", "min", "h"};

// The callbacks below map field index i to the i-th name here, so reordering these names requires
// reordering their cases.
constexpr std::array<std::string_view, 2> TIME_FIELDS = {"value", "base"};
constexpr std::array<std::string_view, 5> CHANNEL_FIELDS = {"func", "inputs", "t1", "t2", "negate"};
constexpr std::array<std::string_view, 2> WATCHDOG_FIELDS = {"timeout_tenths", "outputs"};

constexpr json::RecordShape TIME_SHAPE{"Time", TIME_FIELDS};
constexpr json::RecordShape CHANNEL_SHAPE{"Channel", CHANNEL_FIELDS};
constexpr json::RecordShape WATCHDOG_SHAPE{"Watchdog", WATCHDOG_FIELDS};

// Passed to the fixed-array helpers as the expected form; it says 8 because CHANNEL_COUNT is 8,
// and must change with it.
constexpr std::string_view CHANNELS_EXPECTATION = "an array of length 8";

// Stores a read field, or passes its error on.
template <class Target, class Source>
Result<void, std::string> assign(Target& target, Result<Source, std::string> read) {
    if (!read) {
        return err(std::move(read).error());
    }
    // On error, target is left unchanged; otherwise the read value is converted to the field's
    // type with static_cast.
    target = static_cast<Target>(std::move(read).value());
    return {};
}

void append_indent(std::string& out, int depth) {
    // A depth of zero or below adds nothing; each level is two spaces, so depth 3 gives six.
    if (depth > 0) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
}

// Starts a pretty member line: line end, indent, key, ": ".
void pretty_key(std::string& out, std::string_view key, int depth, bool first) {
    // Every member but the first ends the previous line with a comma, so no trailing comma is
    // written.
    out += first ? "\n" : ",\n";
    append_indent(out, depth);
    out += '"';
    out += key;
    out += "\": ";
}

void pretty_close(std::string& out, char bracket, int depth) {
    out += '\n';
    append_indent(out, depth);
    out += bracket;
}

}  // namespace

// ---- Readers from text, through a Reader ----------------------------------------------------------

json::ReadResult<Func> read_func(json::Reader& reader) {
    // The index from read_enum is cast straight to the code, so "blink", at position 4, becomes
    // Func::Blink.
    auto index = json::read_enum(reader, FUNC_NAMES);
    if (!index) {
        return err(std::move(index).error());
    }
    return static_cast<Func>(*index);
}

json::ReadResult<TimeBase> read_time_base(json::Reader& reader) {
    auto index = json::read_enum(reader, TIME_BASE_NAMES);
    if (!index) {
        return err(std::move(index).error());
    }
    return static_cast<TimeBase>(*index);
}

json::ReadResult<Time> read_time(json::Reader& reader) {
    // Starts from defaults (value 0, base Ms); the callback captures it by reference and
    // overwrites each field the helper reports.
    Time time;
    auto read = json::read_record(reader, TIME_SHAPE, [&](std::size_t field) -> json::ReadResult<void> {
        if (field == 0) {
            return assign(time.value, json::read_u8(reader));
        }
        // Any index other than 0 is treated as base, which relies on the shape having exactly two
        // fields.
        return assign(time.base, read_time_base(reader));
    });
    if (!read) {
        return err(std::move(read).error());
    }
    // Only a successful read returns the filled record; partial values never leave the function.
    return time;
}

json::ReadResult<Channel> read_channel(json::Reader& reader) {
    Channel channel;
    auto read = json::read_record(reader, CHANNEL_SHAPE, [&](std::size_t field) -> json::ReadResult<void> {
        // t1 and t2 recurse into read_time at the reader's current position; the default case
        // covers index 4, negate.
        switch (field) {
        case 0: return assign(channel.func, read_func(reader));
        case 1: return assign(channel.inputs, json::read_u8(reader));
        case 2: return assign(channel.t1, read_time(reader));
        case 3: return assign(channel.t2, read_time(reader));
        default: return assign(channel.negate, json::read_u8(reader));
        }
    });
    if (!read) {
        return err(std::move(read).error());
    }
    return channel;
}

json::ReadResult<Watchdog> read_watchdog(json::Reader& reader) {
    Watchdog watchdog;
    auto read = json::read_record(reader, WATCHDOG_SHAPE, [&](std::size_t field) -> json::ReadResult<void> {
        if (field == 0) {
            return assign(watchdog.timeout_tenths, json::read_u8(reader));
        }
        return assign(watchdog.outputs, json::read_u8(reader));
    });
    if (!read) {
        return err(std::move(read).error());
    }
    return watchdog;
}

json::ReadResult<ChannelList> read_channels(json::Reader& reader) {
    // Value-initialised, so every slot holds a default channel before the helper fills indexes 0
    // to 7.
    ChannelList channels{};
    auto read = json::read_fixed_array(reader, CHANNEL_COUNT, CHANNELS_EXPECTATION, [&](std::size_t index) {
        // Each element is read straight into its slot; if the helper reports a failure, the list
        // is discarded below and the helper's error is returned.
        return assign(channels[index], read_channel(reader));
    });
    if (!read) {
        return err(std::move(read).error());
    }
    return channels;
}

// ---- Readers from parsed values -------------------------------------------------------------------

Result<Func, std::string> func_from_json_value(const json::Value& value) {
    // Uses the same table as read_func, so both input forms accept exactly the same names.
    auto index = json::enum_from_value(value, FUNC_NAMES);
    if (!index) {
        return err(std::move(index).error());
    }
    return static_cast<Func>(*index);
}

Result<TimeBase, std::string> time_base_from_json_value(const json::Value& value) {
    auto index = json::enum_from_value(value, TIME_BASE_NAMES);
    if (!index) {
        return err(std::move(index).error());
    }
    return static_cast<TimeBase>(*index);
}

Result<Time, std::string> time_from_json_value(const json::Value& value) {
    Time time;
    auto read = json::record_from_value(value, TIME_SHAPE,
                                        [&](std::size_t field, const json::Value& member) -> Result<void, std::string> {
                                            if (field == 0) {
                                                return assign(time.value, json::u8_from_value(member));
                                            }
                                            return assign(time.base, time_base_from_json_value(member));
                                        });
    if (!read) {
        return err(std::move(read).error());
    }
    return time;
}

Result<Channel, std::string> channel_from_json_value(const json::Value& value) {
    Channel channel;
    auto read = json::record_from_value(value, CHANNEL_SHAPE,
                                        [&](std::size_t field, const json::Value& member) -> Result<void, std::string> {
                                            switch (field) {
                                            // Enumerations and nested times recurse into the value
                                            // readers, so a channel from a command's argument
                                            // passes the same name checks as one read from text.
                                            case 0: return assign(channel.func, func_from_json_value(member));
                                            case 1: return assign(channel.inputs, json::u8_from_value(member));
                                            case 2: return assign(channel.t1, time_from_json_value(member));
                                            case 3: return assign(channel.t2, time_from_json_value(member));
                                            default: return assign(channel.negate, json::u8_from_value(member));
                                            }
                                        });
    if (!read) {
        return err(std::move(read).error());
    }
    return channel;
}

Result<Watchdog, std::string> watchdog_from_json_value(const json::Value& value) {
    Watchdog watchdog;
    auto read = json::record_from_value(value, WATCHDOG_SHAPE,
                                        [&](std::size_t field, const json::Value& member) -> Result<void, std::string> {
                                            if (field == 0) {
                                                return assign(watchdog.timeout_tenths, json::u8_from_value(member));
                                            }
                                            return assign(watchdog.outputs, json::u8_from_value(member));
                                        });
    if (!read) {
        return err(std::move(read).error());
    }
    return watchdog;
}

Result<ChannelList, std::string> channels_from_json_value(const json::Value& value) {
    // As in read_channels: defaults first, then each slot is overwritten by its element.
    ChannelList channels{};
    auto read = json::fixed_array_from_value(value, CHANNEL_COUNT, CHANNELS_EXPECTATION,
                                             [&](std::size_t index, const json::Value& element) {
                                                 return assign(channels[index], channel_from_json_value(element));
                                             });
    if (!read) {
        return err(std::move(read).error());
    }
    return channels;
}

// ---- Writers --------------------------------------------------------------------------------------

void func_to_json(std::string& out, Func func) {
    // No escaping is needed: the JSON names hold only lower-case letters and digits, and an
    // unknown code writes "?".
    out += '"';
    out += func_json_name(func);
    out += '"';
}

void time_base_to_json(std::string& out, TimeBase base) {
    out += '"';
    out += time_base_json_name(base);
    out += '"';
}

void time_to_json(std::string& out, const Time& time) {
    out += "{\"value\":";
    // std::to_string promotes the uint8_t and writes the number, e.g. 10, not a character.
    out += std::to_string(time.value);
    out += ",\"base\":";
    time_base_to_json(out, time.base);
    out += '}';
}

void channel_to_json(std::string& out, const Channel& channel) {
    out += "{\"func\":";
    func_to_json(out, channel.func);
    out += ",\"inputs\":";
    out += std::to_string(channel.inputs);
    out += ",\"t1\":";
    time_to_json(out, channel.t1);
    out += ",\"t2\":";
    time_to_json(out, channel.t2);
    out += ",\"negate\":";
    out += std::to_string(channel.negate);
    out += '}';
}

void watchdog_to_json(std::string& out, const Watchdog& watchdog) {
    out += "{\"timeout_tenths\":";
    out += std::to_string(watchdog.timeout_tenths);
    out += ",\"outputs\":";
    out += std::to_string(watchdog.outputs);
    out += '}';
}

void channels_to_json(std::string& out, const ChannelList& channels) {
    out += '[';
    // Commas go only between elements, giving e.g. [{…},{…}] with no trailing comma.
    for (std::size_t index = 0; index < channels.size(); ++index) {
        if (index > 0) {
            out += ',';
        }
        channel_to_json(out, channels[index]);
    }
    out += ']';
}

void time_to_pretty_json(std::string& out, const Time& time, int depth) {
    out += '{';
    // Members sit one level deeper than the braces, so at depth 1 the keys get four spaces and the
    // closing brace two.
    pretty_key(out, "value", depth + 1, true);
    out += std::to_string(time.value);
    pretty_key(out, "base", depth + 1, false);
    time_base_to_json(out, time.base);
    pretty_close(out, '}', depth);
}

void channel_to_pretty_json(std::string& out, const Channel& channel, int depth) {
    out += '{';
    pretty_key(out, "func", depth + 1, true);
    func_to_json(out, channel.func);
    pretty_key(out, "inputs", depth + 1, false);
    out += std::to_string(channel.inputs);
    pretty_key(out, "t1", depth + 1, false);
    // The nested time opens after "t1": on the same line and takes depth + 1, so its members are
    // indented one level past this channel's.
    time_to_pretty_json(out, channel.t1, depth + 1);
    pretty_key(out, "t2", depth + 1, false);
    time_to_pretty_json(out, channel.t2, depth + 1);
    pretty_key(out, "negate", depth + 1, false);
    out += std::to_string(channel.negate);
    pretty_close(out, '}', depth);
}

void watchdog_to_pretty_json(std::string& out, const Watchdog& watchdog, int depth) {
    out += '{';
    pretty_key(out, "timeout_tenths", depth + 1, true);
    out += std::to_string(watchdog.timeout_tenths);
    pretty_key(out, "outputs", depth + 1, false);
    out += std::to_string(watchdog.outputs);
    pretty_close(out, '}', depth);
}

void channels_to_pretty_json(std::string& out, const ChannelList& channels, int depth) {
    out += '[';
    for (std::size_t index = 0; index < channels.size(); ++index) {
        // Array elements have no key, so the line break and indent are written here before each
        // channel rather than by pretty_key.
        out += index > 0 ? ",\n" : "\n";
        append_indent(out, depth + 1);
        channel_to_pretty_json(out, channels[index], depth + 1);
    }
    // At depth 0 the list ends with a line break and "]", and each channel's opening brace sits
    // two spaces in.
    pretty_close(out, ']', depth);
}

}  // namespace relvo::protocol
