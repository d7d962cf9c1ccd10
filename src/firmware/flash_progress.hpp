// The payload of "flash://progress": which line of the HEX file the boot loader has just acknowledged.
// Writes the JSON text only; emitting the event is the upload's business.
#pragma once

#include <cstdint>
#include <string>

namespace relvo::firmware {

inline constexpr const char* FLASH_PROGRESS_EVENT = "flash://progress";

struct FlashProgress {
    std::uint64_t current = 0;  // the line just acknowledged, counted from 1
    std::uint64_t total = 0;    // the number of lines of the file
    friend bool operator==(const FlashProgress&, const FlashProgress&) = default;
};

// Compact JSON, keys in this order: {"current":<integer>,"total":<integer>}
std::string flash_progress_to_json(const FlashProgress& progress);

}  // namespace relvo::firmware
