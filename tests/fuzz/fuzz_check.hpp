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

using text::is_well_formed_utf8;

}  // namespace relvo::fuzz
