// The bytes that the module's boot loader speaks: the probe and its ready answer, the line-start byte of a
// record, the acknowledgement set, and the record frame. Pure constants and functions; sends and reads nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace relvo::firmware {

// Sent by the host, once per pass, while it waits for the freshly rebooted module to enter its boot loader.
// The boot loader of our modules listens for this byte in its first moments after a reset.
inline constexpr std::uint8_t PROBE_BYTE = 0xE5;

// Sent by the boot loader, in answer to a probe, once it is ready to take records. The boot loader also
// uses it as one of its acknowledgements of a record.
inline constexpr std::uint8_t READY_BYTE = 0xE6;

// Opens every record on the wire, directly before the HEX line's ':'.
inline constexpr std::uint8_t LINE_START_BYTE = 0xE3;

// Ends every record (and the reboot line).
inline constexpr char RECORD_END = '\r';

// The module's reboot line with its CR: sent before the probes and again after the last record.
inline constexpr std::string_view REBOOT_LINE = "X\r";

// Any of these in answer to a record means the record was taken; the host makes no difference between them.
inline constexpr std::array<std::uint8_t, 5> ACKNOWLEDGEMENT_BYTES = {0xE0, 0xE1, 0xE7, 0xED, READY_BYTE};

constexpr bool is_acknowledgement(std::uint8_t byte) {
    for (const std::uint8_t acknowledgement : ACKNOWLEDGEMENT_BYTES) {
        if (byte == acknowledgement) {
            return true;
        }
    }
    return false;
}

// One record as it goes out in a single write: the line-start byte, the line's bytes unchanged, then CR.
std::string build_record(std::string_view hex_line);

}  // namespace relvo::firmware
