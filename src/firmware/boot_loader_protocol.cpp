/*
 * Frames one hex line as a record: the start byte, the line as given, then the end byte.
 */
#include "firmware/boot_loader_protocol.hpp"

namespace relvo::firmware {

std::string build_record(std::string_view hex_line) {
    std::string record;
    // Two bytes beyond the line hold the start and end bytes, so no append reallocates.
    record.reserve(hex_line.size() + 2);
    record.push_back(static_cast<char>(LINE_START_BYTE));
    record.append(hex_line);
    record.push_back(RECORD_END);
    return record;
}

}  // namespace relvo::firmware
