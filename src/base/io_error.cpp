/*
 * Builds IoError values from their sources and renders them with one precedence: a producer's
 * message first, then the OS code, then the kind.
 */
#include "base/io_error.hpp"

#include <utility>

namespace relvo {

IoError IoError::from_errno(int code) {
    IoError error;
    error.os_code = code;
    return error;
}

IoError IoError::from_error_code(const std::error_code& code) {
    const auto& category = code.category();
    // A zero code, or one from another category, becomes a kind carrying the category's message.
    // For example, generic code 2 keeps its number and shows as "No such file or directory (os
    // error 2)".
    if (code.value() != 0 && (category == std::system_category() || category == std::generic_category())) {
        return from_errno(code.value());
    }
    return of_kind(code.message());
}

IoError IoError::of_kind(std::string_view kind) {
    IoError error;
    error.kind = std::string(kind);
    return error;
}

IoError IoError::with_message(std::string_view kind, std::string message) {
    IoError error = of_kind(kind);
    error.message = std::move(message);
    return error;
}

std::string io_error_text(const IoError& error) {
    // The message wins even when an OS code is set.
    if (!error.message.empty()) {
        return error.message;
    }
    // A zero os_code means "no code", so an empty IoError renders as its empty kind.
    if (error.os_code != 0) {
        return os_error_text(error.os_code);
    }
    return error.kind;
}

std::string os_error_text(int code) {
    // The category's own message, never system_error::what(), which may append more than the text.
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace relvo
