/*
 * Splits the text at each LF into views that point into it without copying, and classifies a line
 * by its first character only; the upload checks each line just before sending it, so the first
 * bad line stops it.
 */
#include "firmware/hex_lines.hpp"

namespace relvo::firmware {

std::vector<std::string_view> split_hex_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t line_feed = text.find('\n', start);
        if (line_feed == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::size_t end = line_feed;
        // end > start keeps the CR test inside the current line: for an empty line at offset 0 it
        // avoids reading before the text, and elsewhere it stops the previous line's LF from being
        // tested.
        if (end > start && text[end - 1] == '\r') {
            --end;
        }
        lines.push_back(text.substr(start, end - start));
        start = line_feed + 1;
    }
    return lines;
}

std::optional<HexLineProblem> check_hex_line(std::string_view line) {
    if (line.empty()) {
        return HexLineProblem::Empty;
    }
    if (line.front() != ':') {
        return HexLineProblem::MissingColon;
    }
    return std::nullopt;
}

}  // namespace relvo::firmware
