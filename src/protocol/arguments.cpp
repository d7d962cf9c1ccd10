/*
 * Reads named members of a command's argument object, turning a missing key or an unreadable value
 * into the full rejection text built by argument_rejection. read_argument does the lookup and the
 * wrapping once; each public reader only chooses the key and the value reader.
 */
#include "protocol/arguments.hpp"

#include "json/record_reader.hpp"
#include "json/scalar_reader.hpp"
#include "protocol/model_json.hpp"

namespace relvo::protocol {
namespace {

// Looks the key up and reads its value; any failure becomes the rejection text.
template <class Read>
auto read_argument(const json::Value& args, std::string_view command, std::string_view key, Read read)
    -> decltype(read(std::declval<const json::Value&>())) {
    const json::Value* value = args.find(key);
    if (value == nullptr) {
        std::string reason = "command ";
        reason += command;
        reason += " missing required key ";
        reason += key;
        // For command x and key port this gives "invalid args `port` for command `x`: command x
        // missing required key port".
        return err(argument_rejection(command, key, reason));
    }
    auto result = read(*value);
    if (!result) {
        // The value reader's own text becomes the reason, so the message names both the argument
        // and what was wrong with its value.
        return err(argument_rejection(command, key, result.error()));
    }
    return result;
}

}  // namespace

std::string argument_rejection(std::string_view command, std::string_view key, std::string_view reason) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += reason;
    return text;
}

Result<std::string, std::string> read_string_argument(const json::Value& args, std::string_view command,
                                                      std::string_view key) {
    // string_from_value is passed as a function, so its result type becomes this reader's return
    // type through read_argument.
    return read_argument(args, command, key, json::string_from_value);
}

Result<ChannelList, std::string> read_channels_argument(const json::Value& args, std::string_view command) {
    return read_argument(args, command, "channels", channels_from_json_value);
}

Result<Watchdog, std::string> read_watchdog_argument(const json::Value& args, std::string_view command) {
    return read_argument(args, command, "watchdog", watchdog_from_json_value);
}

Result<std::array<bool, CHANNEL_COUNT>, std::string> read_dirty_argument(const json::Value& args,
                                                                         std::string_view command) {
    using Flags = std::array<bool, CHANNEL_COUNT>;
    return read_argument(args, command, "dirty", [](const json::Value& value) -> Result<Flags, std::string> {
        // The flags start as all false and each element callback sets its own index; an element
        // that is not a boolean yields its own error, which comes back through the array reader
        // and is then wrapped by read_argument.
        Flags flags{};
        auto read = json::fixed_array_from_value(
            value, CHANNEL_COUNT, "an array of length 8",
            [&](std::size_t index, const json::Value& element) -> Result<void, std::string> {
                auto flag = json::bool_from_value(element);
                if (!flag) {
                    return err(std::move(flag).error());
                }
                flags[index] = *flag;
                return {};
            });
        if (!read) {
            return err(std::move(read).error());
        }
        return flags;
    });
}

Result<StoredConfig, std::string> read_config_argument(const json::Value& args, std::string_view command) {
    return read_argument(args, command, "config", stored_config_from_json_value);
}

}  // namespace relvo::protocol
