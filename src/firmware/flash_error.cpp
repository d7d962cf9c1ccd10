/*
 * Turns each FlashError alternative into one ErrorPayload through a visitor over the variant, so
 * the code, the message and the values all come from a single mapping. The display text and the
 * JSON value are both taken from that payload, so they cannot disagree with it. The io_failure and
 * bad_line helpers give the shared shapes: an I/O error's text as both suffix and "detail", or a
 * line number as "line".
 */
#include "firmware/flash_error.hpp"

#include <array>

namespace relvo::firmware {
namespace {

// The byte as exactly two upper-case hexadecimal digits.
std::string two_hex_digits(std::uint8_t byte) {
    constexpr std::array<char, 16> DIGITS = {'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    // The high nibble picks the first digit and the low nibble the second, so 0x3A gives "3A" and
    // 7 gives "07"; the result always has two characters.
    return {DIGITS[byte >> 4], DIGITS[byte & 0x0F]};
}

using protocol::ErrorPayload;

// The message is the prefix followed by the error's text, and the "detail" value holds that text
// alone, without the prefix.
ErrorPayload io_failure(std::string code, std::string_view prefix, const IoError& error) {
    std::string detail = io_error_text(error);
    return {std::move(code), std::string(prefix) + detail, {{"detail", detail}}};
}

ErrorPayload bad_line(std::string code, std::string message, std::size_t line) {
    return {std::move(code), std::move(message), {{"line", std::to_string(line)}}};
}

// std::visit needs an overload for every alternative of the variant, so an alternative added to
// FlashError without a matching operator() here fails to compile.
struct Payload {
    ErrorPayload operator()(const FlashError::NotConnected&) const { return {"not_connected", "not connected", {}}; }
    ErrorPayload operator()(const FlashError::CouldNotOpen& e) const {
        return {"could_not_open", "could not open port: " + e.detail, {{"detail", e.detail}, {"port", e.port}}};
    }
    ErrorPayload operator()(const FlashError::WriteFailed& e) const {
        return io_failure("write_failed", "write failed: ", e.error);
    }
    ErrorPayload operator()(const FlashError::ReadFailed& e) const {
        return io_failure("read_failed", "read failed: ", e.error);
    }
    ErrorPayload operator()(const FlashError::ReadFileFailed& e) const {
        return io_failure("read_file_failed", "could not read hex file: ", e.error);
    }
    ErrorPayload operator()(const FlashError::FlashCancelled&) const {
        return {"flash_cancelled", "cancelled by user", {}};
    }
    ErrorPayload operator()(const FlashError::FlashEmptyFile&) const {
        return {"flash_empty_file", "hex file is empty", {}};
    }
    // Both kinds of refused line share one code; the page tells them apart only by the message.
    ErrorPayload operator()(const FlashError::FlashMissingColon& e) const {
        return bad_line("flash_bad_line", "missing colon on line " + std::to_string(e.line), e.line);
    }
    ErrorPayload operator()(const FlashError::FlashEmptyLine& e) const {
        return bad_line("flash_bad_line", "empty line " + std::to_string(e.line), e.line);
    }
    // The timeout reuses bad_line for its "line" value but keeps its own code, flash_timeout.
    ErrorPayload operator()(const FlashError::FlashTimeout& e) const {
        return bad_line("flash_timeout", "timeout waiting for response on line " + std::to_string(e.line), e.line);
    }
    ErrorPayload operator()(const FlashError::FlashBadResponse& e) const {
        // The same "0x.." string goes into the message and the "byte" value, so a byte of 7
        // appears as "0x07" in both.
        const std::string byte = "0x" + two_hex_digits(e.byte);
        const std::string line = std::to_string(e.line);
        return {
            "flash_bad_response", "unexpected response " + byte + " on line " + line, {{"byte", byte}, {"line", line}}};
    }
};

}  // namespace

protocol::ErrorPayload flash_error_payload(const FlashError& error) {
    return std::visit(Payload{}, error.variant);
}

// This builds the whole payload and keeps only its message.
std::string flash_error_display(const FlashError& error) {
    return flash_error_payload(error).message;
}

json::Value flash_error_to_json(const FlashError& error) {
    return protocol::error_payload_to_json(flash_error_payload(error));
}

// The error is taken by value and passed on to flash_error_to_json unchanged.
json::Value error_to_json_value(FlashError error) {
    return flash_error_to_json(error);
}

}  // namespace relvo::firmware
