/*
 * Decodes a fixed-size legacy configuration image into a StoredConfig. It checks the exact length
 * first, then reads the 20-byte name field and the eight 8-byte channel records at fixed offsets.
 * decode_name turns the name bytes before the first 0 byte into well-formed UTF-8, and
 * read_channel validates and copies one record. parse_legacy_config drives both and stops at the
 * first bad record. The size check has to come first, because every later subspan and byte index
 * assumes the image is exactly LEGACY_IMAGE_SIZE bytes.
 */
#include "legacy_config/legacy_config.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "text/utf8.hpp"

namespace relvo::legacy_config {

namespace {

// Record bytes; byte 6 is reserved and never read.
constexpr std::size_t FUNC_BYTE = 0;
constexpr std::size_t INPUTS_BYTE = 1;
constexpr std::size_t T1_VALUE_BYTE = 2;
constexpr std::size_t T1_BASE_BYTE = 3;
constexpr std::size_t T2_VALUE_BYTE = 4;
constexpr std::size_t T2_BASE_BYTE = 5;
constexpr std::size_t NEGATE_BYTE = 7;

// The old format stores "all inputs inverted" as a flag; only 255 sets it.
constexpr std::uint8_t NEGATE_ALL = 255;

// The name field as UTF-8: one U+FFFD for each maximal ill-formed subsequence, so it cannot fail.
std::string decode_name(std::span<const std::uint8_t> field) {
    // For example, a field holding "Ab", two spaces and then zeros gives "Ab " after the padding
    // space is dropped; a field with no 0 byte keeps all 20 bytes.
    std::vector<std::uint8_t> taken = bytes_until_nul(field);
    // One trailing space is the field's padding and is dropped; a second one belongs to the name.
    if (!taken.empty() && taken.back() == ' ') {
        taken.pop_back();
    }
    const std::string_view raw(reinterpret_cast<const char*>(taken.data()), taken.size());
    std::string name;
    name.reserve(raw.size());
    for (std::size_t position = 0; position < raw.size();) {
        const auto decoded = text::decode_utf8_at(raw, position);
        text::append_utf8(name, decoded.code_point);
        position += decoded.length;
    }
    return name;
}

Result<protocol::Channel, std::string> read_channel(std::span<const std::uint8_t> record) {
    const std::uint8_t func = record[FUNC_BYTE];
    if (func > protocol::FUNC_MAX) {
        return err("invalid func enum value " + std::to_string(func));
    }
    // The func check runs before both base checks, and T1's base is checked before T2's, so this
    // order decides which error text a record with several bad bytes produces.
    for (const std::size_t base_byte : {T1_BASE_BYTE, T2_BASE_BYTE}) {
        if (record[base_byte] > protocol::TIME_BASE_MAX) {
            return err("invalid time base enum value " + std::to_string(record[base_byte]));
        }
    }
    protocol::Channel channel;
    channel.func = static_cast<protocol::Func>(func);
    channel.inputs = record[INPUTS_BYTE];
    channel.t1 = {record[T1_VALUE_BYTE], static_cast<protocol::TimeBase>(record[T1_BASE_BYTE])};
    channel.t2 = {record[T2_VALUE_BYTE], static_cast<protocol::TimeBase>(record[T2_BASE_BYTE])};
    // Any value but 255 becomes 0, so a stored 1 or 127 is read as no negation at all.
    channel.negate = record[NEGATE_BYTE] == NEGATE_ALL ? NEGATE_ALL : std::uint8_t{0};
    return channel;
}

}  // namespace

std::vector<std::uint8_t> bytes_until_nul(std::span<const std::uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return {field.begin(), end};
}

Result<void, std::string> check_legacy_image_size(std::uint64_t byte_count) {
    if (byte_count != LEGACY_IMAGE_SIZE) {
        return err("expected " + std::to_string(LEGACY_IMAGE_SIZE) + " bytes, got " + std::to_string(byte_count));
    }
    return {};
}

Result<protocol::StoredConfig, std::string> parse_legacy_config(std::span<const std::uint8_t> bytes) {
    if (auto size = check_legacy_image_size(bytes.size()); !size) {
        return err(std::move(size).error());
    }
    protocol::StoredConfig config;
    config.version = 1;
    config.module_name = decode_name(bytes.subspan(NAME_FIELD_OFFSET, NAME_FIELD_LENGTH));
    for (std::size_t index = 0; index < protocol::CHANNEL_COUNT; ++index) {
        auto channel =
            read_channel(bytes.subspan(CHANNEL_RECORDS_OFFSET + CHANNEL_RECORD_LENGTH * index, CHANNEL_RECORD_LENGTH));
        if (!channel) {
            return err(std::move(channel).error());
        }
        config.channels[index] = channel.value();
    }
    config.watchdog = {0, 0};  // the image's watchdog is not taken over
    return config;
}

}  // namespace relvo::legacy_config
