// The quoted form of texts and characters used inside messages: "…" for texts, '…' for characters,
// with \\, \", \', \t, \r, \n, \0 and \u{h} for every other character that is not printable.
// Also the Latin-1 → UTF-8 conversion of received module lines. Pure functions, no state.
#pragma once

#include <string>
#include <string_view>

namespace relvo::text {

// A UTF-8 text in double quotes, escaped. Ill-formed UTF-8 is shown as U+FFFD (printable, so unescaped),
// one per maximal subpart: "a\xC3b" gives "a�b".
std::string quote_text(std::string_view utf8);

// One character (a Unicode scalar value) in single quotes, escaped.
std::string quote_char(char32_t code_point);

// Each byte of a received line is one character U+0000–U+00FF; returns its UTF-8 form.
std::string latin1_to_utf8(std::string_view latin1);

}  // namespace relvo::text
