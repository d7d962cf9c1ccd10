// The string part of the Reader: plain runs, escapes, surrogate pairs, and the UTF-8 check of what a
// string holds. The rest of the Reader is in reader.cpp, its numbers in reader_number.cpp.
#include "json/reader.hpp"

#include <algorithm>

#include "json/messages.hpp"
#include "text/utf8.hpp"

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
        text::append_utf8(*out, leading);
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
    text::append_utf8(*out, 0x10000 + ((leading - 0xD800) << 10) + (trailing - 0xDC00));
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
            if (!text::is_well_formed_utf8(out)) {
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
        if (!text::is_well_formed_utf8(text)) {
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
