/*
 * Pins down the text and fields of IoError values made in each way: from an errno, from a kind
 * alone, from a kind with a message, and from std::error_code values. The error codes come from
 * the system, generic, Boost and iostream categories. An errno-based error reads as the system
 * message followed by the code in parentheses, and a kind-only error reads as a fixed phrase. A
 * custom message replaces the text but keeps the kind and leaves os_code at zero.
 */
#include "base/io_error.hpp"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/system/error_code.hpp>

#include <cerrno>
#include <system_error>

namespace relvo {
namespace {

TEST(IoErrorText, NamesTheSystemMessageAndTheCode) {
    struct Case {
        IoError error;
        const char* text;
    };
    // One row for each way of making an IoError, all rendered through io_error_text.
    const Case cases[] = {
        {IoError::from_errno(ENOENT), "No such file or directory (os error 2)"},
        {IoError::from_errno(EACCES), "Permission denied (os error 13)"},
        {IoError::from_errno(EBUSY), "Device or resource busy (os error 16)"},
        {IoError::from_errno(EIO), "Input/output error (os error 5)"},
        {IoError::of_kind(io_kind::WRITE_ZERO), "write zero"},
        {IoError::of_kind(io_kind::UNEXPECTED_EOF), "early eof"},
        {IoError::of_kind(io_kind::INVALID_UTF8), "stream did not contain valid UTF-8"},
        {IoError::with_message(io_kind::INVALID_DATA, "file is 12 bytes, expected 985"),
         "file is 12 bytes, expected 985"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(io_error_text(c.error), c.text);
    }
}

TEST(OsErrorText, IsTheTextOfAnErrorWithThatCode) {
    // The one text for a bare code, e.g. what pthread_create answers; an IoError with the code reads the same.
    for (const int code : {EAGAIN, EBUSY, ENOMEM, EINVAL}) {
        // os_error_text and an errno-based IoError must agree, so a bare code from pthread_create
        // reads the same as one from a file operation.
        EXPECT_EQ(os_error_text(code), io_error_text(IoError::from_errno(code))) << code;
    }
    EXPECT_EQ(os_error_text(EAGAIN), "Resource temporarily unavailable (os error 11)");
}

TEST(IoErrorText, ACustomMessageKeepsItsKind) {
    const IoError error = IoError::with_message(io_kind::INVALID_DATA, "bad image");
    EXPECT_EQ(error.kind, "invalid data");
    EXPECT_EQ(error.os_code, 0);
}

TEST(IoErrorFromErrorCode, SystemAndGenericCodesKeepTheirNumber) {
    // system_category and generic_category both carry errno values, so both keep the number as
    // os_code.
    const IoError from_system = IoError::from_error_code(std::error_code(ENOENT, std::system_category()));
    const IoError from_generic = IoError::from_error_code(std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(from_system, IoError::from_errno(ENOENT));
    EXPECT_EQ(io_error_text(from_generic), "Permission denied (os error 13)");
}

TEST(IoErrorFromErrorCode, BoostCodesConvertedToStandardOnesKeepTheirMeaning) {
    // What the serial layer hands over: Boost codes, converted at its boundary.
    const std::error_code system_code = boost::system::error_code(EIO, boost::system::system_category());
    EXPECT_EQ(io_error_text(IoError::from_error_code(system_code)), "Input/output error (os error 5)");

    // asio's eof belongs to its misc category, not to errno, so it keeps os_code 0 and reads as
    // that category's message.
    const std::error_code eof = boost::system::error_code(boost::asio::error::eof);
    const IoError from_eof = IoError::from_error_code(eof);
    EXPECT_EQ(from_eof.os_code, 0);
    EXPECT_EQ(io_error_text(from_eof), "End of file");
}

TEST(IoErrorFromErrorCode, CodesOfOtherCategoriesBecomeAKind) {
    // std::io_errc belongs to iostream_category; its message becomes the text, with no os code
    // attached.
    const IoError error = IoError::from_error_code(std::make_error_code(std::io_errc::stream));
    EXPECT_EQ(error.os_code, 0);
    EXPECT_EQ(io_error_text(error), std::make_error_code(std::io_errc::stream).message());
    EXPECT_FALSE(io_error_text(error).empty());
}

}  // namespace
}  // namespace relvo
