/*
 * Encodes single code points as UTF-8 and decodes UTF-8 one code point at a time. decode_utf8_at
 * is what is_well_formed_utf8 and replace_ill_formed_utf8 both step with, each advancing by the
 * length it reports. Because an ill-formed sequence reports the length of its maximal subpart
 * rather than a fixed one, both whole-text functions resume at the first byte that cannot continue
 * the bad sequence.
 */
#include "text/utf8.hpp"

namespace relvo::text {

// The byte count follows the size of the value, and the lead byte's free bits take the highest
// bits: U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC. Since bad values are replaced first, the
// four-byte branch only sees U+10000..U+10FFFF.
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        code_point = REPLACEMENT_CHARACTER;
    }
    // The double cast keeps only the low eight bits of each value as the byte pushed.
    auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(static_cast<unsigned char>(value))); };
    if (code_point < 0x80) {
        byte(code_point);
    } else if (code_point < 0x800) {
        byte(0xC0 | (code_point >> 6));
        byte(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        byte(0xE0 | (code_point >> 12));
        byte(0x80 | ((code_point >> 6) & 0x3F));
        byte(0x80 | (code_point & 0x3F));
    } else {
        byte(0xF0 | (code_point >> 18));
        byte(0x80 | ((code_point >> 12) & 0x3F));
        byte(0x80 | ((code_point >> 6) & 0x3F));
        byte(0x80 | (code_point & 0x3F));
    }
}

DecodedCodePoint decode_utf8_at(std::string_view text, std::size_t position) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The lead byte is read without a bounds check, so position must lie inside the text.
    const unsigned char lead = at(position);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    // The well-formed sequences: how many continuation bytes follow the lead, and the allowed range of
    // the first one (the later ones are always 0x80..0xBF).
    std::size_t continuation_count = 0;
    unsigned char first_low = 0x80;
    unsigned char first_high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation_count = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation_count = 2;
        value = lead & 0x0Fu;
        if (lead == 0xE0) first_low = 0xA0;   // no overlong forms
        if (lead == 0xED) first_high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation_count = 3;
        value = lead & 0x07u;
        if (lead == 0xF0) first_low = 0x90;   // no overlong forms
        if (lead == 0xF4) first_high = 0x8F;  // nothing past U+10FFFF
    } else {
        // Continuation bytes, the overlong leads 0xC0 and 0xC1 and leads past 0xF4 start no
        // well-formed sequence, so they are consumed alone.
        return {REPLACEMENT_CHARACTER, 1, false};
    }
    // length counts the bytes taken so far, lead included, and a failure returns it as it stands,
    // so the offending byte is not consumed: for E2 82 41 the result is U+FFFD of length 2, and 41
    // is decoded next.
    std::size_t length = 1;
    for (std::size_t k = 0; k < continuation_count; ++k) {
        const std::size_t index = position + length;
        // A text ending mid-sequence gives U+FFFD for the bytes present; a lone trailing C3 gives
        // length 1.
        if (index >= text.size()) {
            return {REPLACEMENT_CHARACTER, length, false};
        }
        const unsigned char low = k == 0 ? first_low : static_cast<unsigned char>(0x80);
        const unsigned char high = k == 0 ? first_high : static_cast<unsigned char>(0xBF);
        const unsigned char next = at(index);
        if (next < low || next > high) {
            return {REPLACEMENT_CHARACTER, length, false};
        }
        // Each continuation adds six bits below those kept from the lead: C3 A9 gives (0x03 << 6)
        // | 0x29 = 0xE9.
        value = (value << 6) | (next & 0x3Fu);
        ++length;
    }
    return {value, length, true};
}

bool is_well_formed_utf8(std::string_view bytes) {
    for (std::size_t position = 0; position < bytes.size();) {
        if (static_cast<unsigned char>(bytes[position]) < 0x80) {
            ++position;  // ASCII, the common case, without the decoder's call
            continue;
        }
        const auto decoded = decode_utf8_at(bytes, position);
        if (!decoded.well_formed) {
            return false;
        }
        position += decoded.length;
    }
    return true;
}

// Well-formed sequences are copied byte for byte, not re-encoded, and each ill-formed subpart
// becomes the three bytes EF BF BD.
std::string replace_ill_formed_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t position = 0; position < bytes.size();) {
        const auto decoded = decode_utf8_at(bytes, position);
        if (decoded.well_formed) {
            text.append(bytes.substr(position, decoded.length));
        } else {
            append_utf8(text, REPLACEMENT_CHARACTER);
        }
        position += decoded.length;
    }
    return text;
}

}  // namespace relvo::text
