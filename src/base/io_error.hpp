// An I/O failure as a value: the operating system's error code, or a short description of its kind when
// there is no code, and the one text every layer shows for it. Performs no I/O and keeps no state.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace relvo {

// Kinds of I/O failure that have no operating-system code.
namespace io_kind {
inline constexpr std::string_view WRITE_ZERO = "write zero";
inline constexpr std::string_view UNEXPECTED_EOF = "early eof";
inline constexpr std::string_view INVALID_UTF8 = "stream did not contain valid UTF-8";
inline constexpr std::string_view INVALID_DATA = "invalid data";
// A named pipe, a device or a socket where a file was to be read.
inline constexpr std::string_view NOT_REGULAR_FILE = "not a regular file";
}  // namespace io_kind

struct IoError {
    int os_code = 0;      // 0: no operating-system code
    std::string kind;     // short description of the kind, used when there is no code
    std::string message;  // a producer's own text (e.g. a converter's); shown instead of everything else

    // An errno value (non-zero).
    static IoError from_errno(int code);
    // A code of the system or generic category keeps its number; any other category (a library's own
    // codes, e.g. end of file) becomes a kind with that category's message.
    static IoError from_error_code(const std::error_code& code);
    static IoError of_kind(std::string_view kind);
    // A kind with a text of its own, e.g. INVALID_DATA with the reason the data was refused.
    static IoError with_message(std::string_view kind, std::string message);

    friend bool operator==(const IoError&, const IoError&) = default;
};

// "No such file or directory (os error 2)", or the kind ("write zero"), or the producer's own message.
std::string io_error_text(const IoError& error);

// "Device or resource busy (os error 16)": the system's message for an errno value (non-zero), and the
// code. The text of every system error the program shows, whatever call failed (a file, a port, a thread).
std::string os_error_text(int code);

}  // namespace relvo
