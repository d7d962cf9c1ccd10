// Turns the 985-byte image of an older ".cfg" configuration file into a StoredConfig: the module name and
// the eight channel records. A pure function of the bytes: opens no file, keeps no state, writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "protocol/stored_config.hpp"

namespace relvo::legacy_config {

inline constexpr std::size_t LEGACY_IMAGE_SIZE = 985;
inline constexpr std::size_t NAME_FIELD_OFFSET = 73;
inline constexpr std::size_t NAME_FIELD_LENGTH = 20;
inline constexpr std::size_t CHANNEL_RECORDS_OFFSET = 93;
inline constexpr std::size_t CHANNEL_RECORD_LENGTH = 8;

// The configuration held in the image (version 1, watchdog 0 and 0), or one of three texts:
// "expected 985 bytes, got N", "invalid func enum value N", "invalid time base enum value N".
// The first failing check of the first failing record decides; nothing partial is returned.
Result<protocol::StoredConfig, std::string> parse_legacy_config(std::span<const std::uint8_t> bytes);

// Nothing for an image of exactly LEGACY_IMAGE_SIZE bytes, else the text "expected 985 bytes, got N". The
// size alone decides, so a file's size can be checked before the file is read.
Result<void, std::string> check_legacy_image_size(std::uint64_t byte_count);

// The bytes of the field before its first 0 byte, or all of them when it holds none.
std::vector<std::uint8_t> bytes_until_nul(std::span<const std::uint8_t> field);

}  // namespace relvo::legacy_config
