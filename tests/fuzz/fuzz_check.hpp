// Checks shared by the fuzz targets: a failed property stops the run with a message, and every text
// the readers produce must be well-formed UTF-8.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "text/utf8.hpp"

namespace relvo::fuzz {

inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

inline bool is_well_formed_utf8(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const auto decoded = text::decode_utf8_at(text, position);
        if (!decoded.well_formed) return false;
        position += decoded.length;
    }
    return true;
}

}  // namespace relvo::fuzz
