/*
 * Turns texts and single characters into their quoted, escaped form for messages, and widens
 * Latin-1 bytes to UTF-8. quote_text walks the input one code point at a time through
 * decode_utf8_at, so each ill-formed part arrives as U+FFFD. Every code point then goes through
 * append_escaped, which writes the fixed escapes, lets printable characters through as UTF-8 and
 * writes the rest as a hex escape. The quote kind decides which of the two quote marks gets a
 * backslash.
 */
#include "text/quoted.hpp"

#include <unicode/uchar.h>

#include "text/utf8.hpp"

namespace relvo::text {
namespace {

enum class Quote { Double, Single };

// Values past U+10FFFF are rejected before ICU is asked, since they are no code points to
// classify; the rest is decided by general category and, last, by the grapheme-extend property.
bool is_printable(char32_t code_point) {
    if (code_point > 0x10FFFF) {
        return false;
    }
    const auto c = static_cast<UChar32>(code_point);
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:         // Cc
    case U_FORMAT_CHAR:          // Cf
    case U_SURROGATE:            // Cs
    case U_PRIVATE_USE_CHAR:     // Co
    case U_GENERAL_OTHER_TYPES:  // Cn (unassigned)
    case U_LINE_SEPARATOR:       // Zl
    case U_PARAGRAPH_SEPARATOR:  // Zp
        return false;
    case U_SPACE_SEPARATOR:  // Zs: only the plain space stands as it is
        return code_point == U' ';
    default: break;
    }
    // Combining marks and the like would attach to the quote or the previous character.
    return !u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND);
}

void append_hex_escape(std::string& out, char32_t code_point) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    char buffer[8];
    std::size_t count = 0;
    do {
        buffer[count++] = DIGITS[code_point & 0xF];
        code_point >>= 4;
    } while (code_point != 0);
    out += "\\u{";
    while (count > 0) {
        out.push_back(buffer[--count]);
    }
    out.push_back('}');
}

// The fixed escapes come first, so only the quote matching the enclosing kind is escaped: a double
// quote inside quote_char and a single quote inside quote_text stay bare.
void append_escaped(std::string& out, char32_t code_point, Quote quote) {
    switch (code_point) {
    case U'\\': out += "\\\\"; return;
    case U'\t': out += "\\t"; return;
    case U'\r': out += "\\r"; return;
    case U'\n': out += "\\n"; return;
    case U'\0': out += "\\0"; return;
    case U'"': out += quote == Quote::Double ? "\\\"" : "\""; return;
    case U'\'': out += quote == Quote::Single ? "\\'" : "'"; return;
    default: break;
    }
    if (is_printable(code_point)) {
        append_utf8(out, code_point);
    } else {
        append_hex_escape(out, code_point);
    }
}

}  // namespace

std::string quote_text(std::string_view utf8) {
    std::string out;
    // The two quotes are the least the result holds; escapes only make it longer.
    out.reserve(utf8.size() + 2);
    out.push_back('"');
    std::size_t position = 0;
    while (position < utf8.size()) {
        const DecodedCodePoint decoded = decode_utf8_at(utf8, position);
        append_escaped(out, decoded.code_point, Quote::Double);
        position += decoded.length;
    }
    out.push_back('"');
    return out;
}

std::string quote_char(char32_t code_point) {
    std::string out;
    out.push_back('\'');
    append_escaped(out, code_point, Quote::Single);
    out.push_back('\'');
    return out;
}

// Each byte's value is its code point, so bytes 0x80..0xFF become two UTF-8 bytes, 0xE9 giving C3
// A9; the unsigned char cast keeps such bytes from becoming negative values.
std::string latin1_to_utf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char byte : latin1) {
        append_utf8(out, static_cast<unsigned char>(byte));
    }
    return out;
}

}  // namespace relvo::text
