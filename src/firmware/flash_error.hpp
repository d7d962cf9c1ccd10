// The errors of the firmware upload, each with its data, and their one form for the page: the message, the
// ErrorPayload (code and values) and its JSON value. Builds texts only; does no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "base/io_error.hpp"
#include "json/value.hpp"
#include "protocol/error_payload.hpp"

namespace relvo::firmware {

struct FlashError {
    struct NotConnected {
        friend bool operator==(const NotConnected&, const NotConnected&) = default;
    };
    struct CouldNotOpen {
        std::string port;
        std::string detail;  // the serial-port layer's description of the failure
        friend bool operator==(const CouldNotOpen&, const CouldNotOpen&) = default;
    };
    struct WriteFailed {
        IoError error;
        friend bool operator==(const WriteFailed&, const WriteFailed&) = default;
    };
    struct ReadFailed {
        IoError error;
        friend bool operator==(const ReadFailed&, const ReadFailed&) = default;
    };
    struct ReadFileFailed {
        IoError error;
        friend bool operator==(const ReadFileFailed&, const ReadFileFailed&) = default;
    };
    struct FlashCancelled {
        friend bool operator==(const FlashCancelled&, const FlashCancelled&) = default;
    };
    struct FlashEmptyFile {
        friend bool operator==(const FlashEmptyFile&, const FlashEmptyFile&) = default;
    };
    struct FlashMissingColon {
        std::size_t line = 0;  // counted from 1
        friend bool operator==(const FlashMissingColon&, const FlashMissingColon&) = default;
    };
    struct FlashEmptyLine {
        std::size_t line = 0;
        friend bool operator==(const FlashEmptyLine&, const FlashEmptyLine&) = default;
    };
    struct FlashTimeout {
        std::size_t line = 0;
        friend bool operator==(const FlashTimeout&, const FlashTimeout&) = default;
    };
    struct FlashBadResponse {
        std::size_t line = 0;
        std::uint8_t byte = 0;  // what the boot loader answered instead of an acknowledgement
        friend bool operator==(const FlashBadResponse&, const FlashBadResponse&) = default;
    };

    using Variant = std::variant<NotConnected, CouldNotOpen, WriteFailed, ReadFailed, ReadFileFailed, FlashCancelled,
                                 FlashEmptyFile, FlashMissingColon, FlashEmptyLine, FlashTimeout, FlashBadResponse>;
    Variant variant;

    template <class Alternative>
    bool is() const {
        return std::holds_alternative<Alternative>(variant);
    }
    friend bool operator==(const FlashError&, const FlashError&) = default;
};

// The message: "not connected", "timeout waiting for response on line 7", ...
std::string flash_error_display(const FlashError& error);

// The message, the code (flash_missing_colon and flash_empty_line share "flash_bad_line") and the values.
protocol::ErrorPayload flash_error_payload(const FlashError& error);

// The JSON value of the payload.
json::Value flash_error_to_json(const FlashError& error);

// The conversion with which the dispatcher rejects a failed flash_firmware call.
json::Value error_to_json_value(FlashError error);

}  // namespace relvo::firmware
