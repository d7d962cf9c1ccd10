/*
 * Checks the JSON payload that error_to_json_value builds for each FlashError variant, with one
 * parameterized case per line in the instantiation below. Each PayloadCase pairs an error with the
 * text json::to_compact should give for it. Its name labels the generated test through the naming
 * lambda and PrintTo. The expected texts show the payload shape: a code, a readable message and,
 * for variants that carry data, a values object whose entries are all strings, keyed in
 * alphabetical order. Variants can share a code, as the missing-colon and empty-line errors both
 * give "flash_bad_line".
 */
#include "firmware/flash_error.hpp"

#include <cerrno>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "json/writer.hpp"

namespace relvo::firmware {
namespace {

// One row of the table. The naming lambda uses name as the test-name suffix unchanged, so it keeps
// to letters, digits and underscores as GoogleTest requires.
struct PayloadCase {
    const char* name;
    FlashError error;
    std::string json;  // the compact JSON of the payload
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PayloadCase& c, std::ostream* out) {
    *out << c.name;
}

// Empty fixture: TestWithParam supplies GetParam for the cases listed below.
class FlashErrorPayload : public testing::TestWithParam<PayloadCase> {};

TEST_P(FlashErrorPayload, HasTheCodeMessageAndValuesOfItsVariant) {
    const auto& c = GetParam();
    // Comparing the whole compact text checks key order, escaping and the absence of extra fields
    // along with the values. For example, FlashBadResponse{2, 0x0F} must give the byte as "0x0F",
    // zero-padded with upper-case digits, and the line as the string "2".
    EXPECT_EQ(json::to_compact(error_to_json_value(c.error)), c.json);
}

using E = FlashError;

// A case a line, as laid out by hand.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Variants, FlashErrorPayload,
    testing::Values(
        PayloadCase{"not_connected", {E::NotConnected{}}, R"j({"code":"not_connected","message":"not connected"})j"},
        PayloadCase{"could_not_open_has_detail_before_port",
                    {E::CouldNotOpen{"/dev/pts/7", "Device or resource busy (os error 16)"}},
                    R"j({"code":"could_not_open","message":"could not open port: Device or resource busy )j"
                    R"j((os error 16)","values":{"detail":"Device or resource busy (os error 16)",)j"
                    R"j("port":"/dev/pts/7"}})j"},
        PayloadCase{"write_zero",
                    {E::WriteFailed{IoError::of_kind(io_kind::WRITE_ZERO)}},
                    R"j({"code":"write_failed","message":"write failed: write zero",)j"
                    R"j("values":{"detail":"write zero"}})j"},
        PayloadCase{"write_failed_with_os_code",
                    {E::WriteFailed{IoError::from_errno(EIO)}},
                    R"j({"code":"write_failed","message":"write failed: Input/output error (os error 5)",)j"
                    R"j("values":{"detail":"Input/output error (os error 5)"}})j"},
        PayloadCase{"read_failed_early_eof",
                    {E::ReadFailed{IoError::of_kind(io_kind::UNEXPECTED_EOF)}},
                    R"j({"code":"read_failed","message":"read failed: early eof","values":{"detail":"early eof"}})j"},
        PayloadCase{"read_file_failed_invalid_utf8",
                    {E::ReadFileFailed{IoError::of_kind(io_kind::INVALID_UTF8)}},
                    R"j({"code":"read_file_failed","message":"could not read hex file: stream did not contain )j"
                    R"j(valid UTF-8","values":{"detail":"stream did not contain valid UTF-8"}})j"},
        PayloadCase{"read_file_failed_with_os_code",
                    {E::ReadFileFailed{IoError::from_errno(ENOENT)}},
                    R"j({"code":"read_file_failed","message":"could not read hex file: No such file or )j"
                    R"j(directory (os error 2)","values":{"detail":"No such file or directory (os error 2)"}})j"},
        PayloadCase{"flash_cancelled", {E::FlashCancelled{}},
                    R"j({"code":"flash_cancelled","message":"cancelled by user"})j"},
        PayloadCase{"flash_empty_file", {E::FlashEmptyFile{}},
                    R"j({"code":"flash_empty_file","message":"hex file is empty"})j"},
        PayloadCase{"missing_colon_is_a_bad_line", {E::FlashMissingColon{12}},
                    R"j({"code":"flash_bad_line","message":"missing colon on line 12","values":{"line":"12"}})j"},
        PayloadCase{"empty_line_is_a_bad_line", {E::FlashEmptyLine{1}},
                    R"j({"code":"flash_bad_line","message":"empty line 1","values":{"line":"1"}})j"},
        PayloadCase{"timeout", {E::FlashTimeout{10000}},
                    R"j({"code":"flash_timeout","message":"timeout waiting for response on line 10000",)j"
                    R"j("values":{"line":"10000"}})j"},
        PayloadCase{"bad_response_zero_has_two_digits_and_byte_before_line", {E::FlashBadResponse{3, 0x00}},
                    R"j({"code":"flash_bad_response","message":"unexpected response 0x00 on line 3",)j"
                    R"j("values":{"byte":"0x00","line":"3"}})j"},
        PayloadCase{"bad_response_digits_are_upper_case", {E::FlashBadResponse{1, 0xAB}},
                    R"j({"code":"flash_bad_response","message":"unexpected response 0xAB on line 1",)j"
                    R"j("values":{"byte":"0xAB","line":"1"}})j"},
        PayloadCase{"bad_response_small_byte_is_zero_padded", {E::FlashBadResponse{2, 0x0F}},
                    R"j({"code":"flash_bad_response","message":"unexpected response 0x0F on line 2",)j"
                    R"j("values":{"byte":"0x0F","line":"2"}})j"}),
    [](const testing::TestParamInfo<PayloadCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

}  // namespace
}  // namespace relvo::firmware
