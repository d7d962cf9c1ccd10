// UTF-8 encoding of one code point and decoding of one code point at a position, with ill-formed input
// replaced by U+FFFD one maximal subpart at a time, the same for a whole text, and whether a text is UTF-8 at
// all. The one UTF-8 decoder of the program. Knows nothing of Unicode properties or escaping.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace relvo::text {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Appends the UTF-8 form of a code point. Values past U+10FFFF and surrogates are written as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

struct DecodedCodePoint {
    char32_t code_point = 0;  // U+FFFD when the bytes were ill-formed
    std::size_t length = 0;   // bytes consumed, at least 1 unless at the end
    bool well_formed = true;
};

// Decodes the code point that starts at byte `position` (which must be < text.size()). An ill-formed
// sequence consumes its maximal subpart: the lead byte and the continuation bytes that could still
// belong to a well-formed sequence, so one bad byte never swallows the good character after it.
DecodedCodePoint decode_utf8_at(std::string_view text, std::size_t position);

// True when the bytes are UTF-8 throughout: no part of them is ill-formed (the empty text is well-formed).
bool is_well_formed_utf8(std::string_view bytes);

// The bytes as text: each maximal ill-formed subpart becomes one U+FFFD, everything else stays. This is how
// bytes that ought to be UTF-8 but need not be (a file name, the name field of an old file) are shown.
std::string replace_ill_formed_utf8(std::string_view bytes);

}  // namespace relvo::text
