// The JSON forms of the configuration vocabulary (functions, time bases, times, channels, channel lists,
// watchdogs): readers from JSON text and from parsed values, and the compact and pretty writers. Readers
// accept a record as an object or as the array of its fields; they check forms only, never ranges beyond
// one byte. The stored configuration's form is in stored_config.hpp.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "protocol/model.hpp"

namespace relvo::protocol {

// Two readers of each, one per form the input arrives in. From a JSON text, through a Reader: one value
// at the reader's position, for readers of records that hold these (a stored configuration); the caller
// checks what follows (json::read_document reads a whole text of one), and errors end with
// " at line {} column {}". From a parsed value (a command's
// argument): errors carry no position. There is no separate reader of a file's bytes: the Reader checks
// every string as UTF-8 whatever the text came from, so a file and a text held in the program read alike.
json::ReadResult<Func> read_func(json::Reader& reader);
json::ReadResult<TimeBase> read_time_base(json::Reader& reader);
json::ReadResult<Time> read_time(json::Reader& reader);
json::ReadResult<Channel> read_channel(json::Reader& reader);
json::ReadResult<Watchdog> read_watchdog(json::Reader& reader);
// Exactly CHANNEL_COUNT channels.
json::ReadResult<ChannelList> read_channels(json::Reader& reader);

Result<Func, std::string> func_from_json_value(const json::Value& value);
Result<TimeBase, std::string> time_base_from_json_value(const json::Value& value);
Result<Time, std::string> time_from_json_value(const json::Value& value);
Result<Channel, std::string> channel_from_json_value(const json::Value& value);
Result<Watchdog, std::string> watchdog_from_json_value(const json::Value& value);
Result<ChannelList, std::string> channels_from_json_value(const json::Value& value);

// Compact writers: no white space, members in field order, enumerations by their JSON names, e.g.
// {"func":"blink","inputs":5,"t1":{"value":10,"base":"ms"},"t2":{"value":3,"base":"s"},"negate":4}.
void func_to_json(std::string& out, Func func);
void time_base_to_json(std::string& out, TimeBase base);
void time_to_json(std::string& out, const Time& time);
void channel_to_json(std::string& out, const Channel& channel);
void watchdog_to_json(std::string& out, const Watchdog& watchdog);
void channels_to_json(std::string& out, const ChannelList& channels);

// Pretty writers of the records (an enumeration is written as in the compact form): the value's opening
// bracket where the caller stands, each member on its own line indented two spaces per level below
// `depth`, the closing bracket at `depth`; no final line end.
void time_to_pretty_json(std::string& out, const Time& time, int depth);
void channel_to_pretty_json(std::string& out, const Channel& channel, int depth);
void watchdog_to_pretty_json(std::string& out, const Watchdog& watchdog, int depth);
void channels_to_pretty_json(std::string& out, const ChannelList& channels, int depth);

}  // namespace relvo::protocol
