// The string part of the Reader: plain runs, escapes, surrogate pairs, and the UTF-8 check of what a
// string holds. The rest of the Reader is in reader.cpp, its numbers in reader_number.cpp.
#include "json/reader.hpp"

#include <algorithm>

#include "json/messages.hpp"

namespace relvo::json {
namespace {

// Bytes that end a plain run inside a string: the closing quote, an escape, or a control character.
bool ends_string_run(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '"' || byte == '\\' || byte < 0x20;
}

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char second_min = 0x80;
        unsigned char second_max = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) second_min = 0xA0;
            if (lead == 0xED) second_max = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) second_min = 0x90;
            if (lead == 0xF4) second_max = 0x8F;
        } else {
            return false;
        }
        if (size - i < length) {
            return false;
        }
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < second_min || second > second_max) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            const auto continuation = static_cast<unsigned char>(text[i + k]);
            if (continuation < 0x80 || continuation > 0xBF) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

void append_code_point(std::string& out, unsigned code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace

ReadResult<unsigned> Reader::read_hex_escape() {
    if (input_.size() - index_ < 4) {
        index_ = input_.size();
        return err(error_here(EOF_WHILE_PARSING_A_STRING));
    }
    unsigned value = 0;
    bool valid = true;
    for (std::size_t k = 0; k < 4; ++k) {
        const int digit = hex_digit_value(input_[index_ + k]);
        valid = valid && digit >= 0;
        value = value * 16 + static_cast<unsigned>(std::max(digit, 0));
    }
    index_ += 4;
    if (!valid) {
        return err(error_here(INVALID_ESCAPE));
    }
    return value;
}

// One escape after its backslash; appends the character to `out` unless it is null (when skipping).
ReadResult<void> Reader::read_escape(std::string* out) {
    const auto escape = next();
    if (!escape) {
        return err(error_here(EOF_WHILE_PARSING_A_STRING));
    }
    char simple = 0;
    switch (*escape) {
    case '"': simple = '"'; break;
    case '\\': simple = '\\'; break;
    case '/': simple = '/'; break;
    case 'b': simple = '\b'; break;
    case 'f': simple = '\f'; break;
    case 'n': simple = '\n'; break;
    case 'r': simple = '\r'; break;
    case 't': simple = '\t'; break;
    case 'u': break;
    default: return err(error_here(INVALID_ESCAPE));
    }
    if (*escape != 'u') {
        if (out != nullptr) {
            *out += simple;
        }
        return {};
    }
    auto first = read_hex_escape();
    if (!first) {
        return err(std::move(first).error());
    }
    if (out == nullptr) {
        // A skipped string is only checked for its syntax; which code points it names does not matter.
        return {};
    }
    const unsigned leading = *first;
    if (leading >= 0xDC00 && leading <= 0xDFFF) {
        return err(error_here(LONE_LEADING_SURROGATE));
    }
    if (leading < 0xD800 || leading > 0xDBFF) {
        append_code_point(*out, leading);
        return {};
    }
    // A leading surrogate must be followed at once by the escape of a trailing one.
    for (const char expected : {'\\', 'u'}) {
        const auto following = next();
        if (!following) {
            return err(error_here(EOF_WHILE_PARSING_A_STRING));
        }
        if (*following != expected) {
            return err(error_here(UNEXPECTED_END_OF_HEX_ESCAPE));
        }
    }
    auto second = read_hex_escape();
    if (!second) {
        return err(std::move(second).error());
    }
    const unsigned trailing = *second;
    if (trailing < 0xDC00 || trailing > 0xDFFF) {
        return err(error_here(LONE_LEADING_SURROGATE));
    }
    append_code_point(*out, 0x10000 + ((leading - 0xD800) << 10) + (trailing - 0xDC00));
    return {};
}

ReadResult<std::string> Reader::read_string_rest() {
    std::string out;
    while (true) {
        const std::size_t run_start = index_;
        while (index_ < input_.size() && !ends_string_run(input_[index_])) {
            ++index_;
        }
        out.append(input_.substr(run_start, index_ - run_start));
        const auto byte = next();
        if (!byte) {
            return err(error_here(EOF_WHILE_PARSING_A_STRING));
        }
        if (*byte == '"') {
            if (!is_valid_utf8(out)) {
                return err(error_here(INVALID_UNICODE_CODE_POINT));
            }
            return out;
        }
        if (*byte != '\\') {
            return err(error_here(CONTROL_CHARACTER_IN_STRING));
        }
        if (auto escaped = read_escape(&out); !escaped) {
            return err(std::move(escaped).error());
        }
    }
}

ReadResult<std::string_view> Reader::read_string_rest_view(std::string& scratch) {
    const std::size_t start = index_;
    while (index_ < input_.size() && !ends_string_run(input_[index_])) {
        ++index_;
    }
    if (index_ < input_.size() && input_[index_] == '"') {
        const std::string_view text = input_.substr(start, index_ - start);
        ++index_;
        if (!is_valid_utf8(text)) {
            return err(error_here(INVALID_UNICODE_CODE_POINT));
        }
        return text;
    }
    index_ = start;
    auto text = read_string_rest();
    if (!text) {
        return err(std::move(text).error());
    }
    scratch = std::move(text).value();
    return std::string_view(scratch);
}

ReadResult<void> Reader::skip_string_rest() {
    while (true) {
        while (index_ < input_.size() && !ends_string_run(input_[index_])) {
            ++index_;
        }
        const auto byte = next();
        if (!byte) {
            return err(error_here(EOF_WHILE_PARSING_A_STRING));
        }
        if (*byte == '"') {
            return {};
        }
        if (*byte != '\\') {
            return err(error_here(CONTROL_CHARACTER_IN_STRING));
        }
        if (auto escaped = read_escape(nullptr); !escaped) {
            return err(std::move(escaped).error());
        }
    }
}

}  // namespace relvo::json
