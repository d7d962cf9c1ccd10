#include "config_store/config_name.hpp"

#include <unicode/uchar.h>

#include "text/utf8.hpp"

namespace relvo::config_store {

namespace {

bool is_white_space(char32_t code_point) {
    return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_WHITE_SPACE) != 0;
}

// A letter or digit of any script, or one of the four punctuation characters a name may hold.
bool is_allowed_in_name(char32_t code_point) {
    if (code_point == U' ' || code_point == U'-' || code_point == U'.' || code_point == U'_') {
        return true;
    }
    const auto character = static_cast<UChar32>(code_point);
    if (u_hasBinaryProperty(character, UCHAR_ALPHABETIC) != 0) {
        return true;
    }
    const auto category = u_charType(character);
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

// Removes White_Space code points from both ends. Ill-formed bytes are not white space and stay.
std::string_view trim_white_space(std::string_view name) {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last code point that is not white space
    bool seen_content = false;
    for (std::size_t position = 0; position < name.size();) {
        const auto decoded = text::decode_utf8_at(name, position);
        const bool white = decoded.well_formed && is_white_space(decoded.code_point);
        if (!white) {
            if (!seen_content) {
                begin = position;
                seen_content = true;
            }
            end = position + decoded.length;
        }
        position += decoded.length;
    }
    return seen_content ? name.substr(begin, end - begin) : std::string_view{};
}

}  // namespace

Result<std::string, protocol::ConfigStoreError> validate_config_name(std::string_view name) {
    const std::string_view trimmed = trim_white_space(name);
    if (trimmed.empty()) {
        return err(protocol::ConfigStoreError{protocol::ConfigEmptyName{}});
    }
    for (std::size_t position = 0; position < trimmed.size();) {
        const auto decoded = text::decode_utf8_at(trimmed, position);
        if (!decoded.well_formed || !is_allowed_in_name(decoded.code_point)) {
            return err(protocol::ConfigStoreError{protocol::ConfigUnsafeName{std::string(trimmed)}});
        }
        position += decoded.length;
    }
    // A name that begins with "." would be a hidden file; "." inside or at the end is harmless.
    if (trimmed.front() == '.') {
        return err(protocol::ConfigStoreError{protocol::ConfigUnsafeName{std::string(trimmed)}});
    }
    return std::string(trimmed);
}

std::string config_file_name(std::string_view trimmed_name) {
    std::string file_name(trimmed_name);
    file_name += ".json";
    return file_name;
}

}  // namespace relvo::config_store
