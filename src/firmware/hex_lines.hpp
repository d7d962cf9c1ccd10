// Cuts the text of an Intel HEX file into its lines and checks the one thing the host checks about a line:
// that it is not empty and starts with ':'. Digits, record types, lengths and checksums are left to the boot
// loader. Pure functions; reads no file.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace relvo::firmware {

// Lines end at each LF; the LF and one CR directly before it are not part of the line. A last line without
// LF is a line, a final LF starts no further line, and a CR anywhere else stays in the line.
// The views point into `text`.
std::vector<std::string_view> split_hex_lines(std::string_view text);

enum class HexLineProblem { Empty, MissingColon };

// What is wrong with a line before it may be sent, or nothing.
std::optional<HexLineProblem> check_hex_line(std::string_view line);

}  // namespace relvo::firmware
