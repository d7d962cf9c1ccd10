/*
 * Checks two helpers for hex-file text: split_hex_lines, which cuts text at each LF and drops a
 * single CR just before it, and check_hex_line, which judges one line. The split cases run as one
 * parameterised test, named by each case's own name field and compared as owned strings. The line
 * checks are plain expectations.
 */
#include "firmware/hex_lines.hpp"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace relvo::firmware {
namespace {

// One split case. The generator at the end of the instantiation turns name into the test's name,
// so it must stay a valid test identifier. lines holds the expected lines in order.
struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

class SplitHexLines : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitHexLines, GivesTheLinesWithoutTheirEnds) {
    const auto& c = GetParam();
    const auto views = split_hex_lines(c.text);
    // Copies each returned element into a std::string so that the whole vector compares against
    // c.lines by value.
    const std::vector<std::string> lines(views.begin(), views.end());
    EXPECT_EQ(lines, c.lines);
}

// A case a line, as laid out by hand.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitHexLines,
    testing::Values(
        SplitCase{"empty_file_has_no_line", "", {}},
        SplitCase{"lone_lf_is_one_empty_line", "\n", {""}},
        SplitCase{"lone_cr_lf_is_one_empty_line", "\r\n", {""}},
        SplitCase{"final_lf_starts_no_line", ":00\n:01\n", {":00", ":01"}},
        SplitCase{"last_line_without_lf_counts", ":00\n:01", {":00", ":01"}},
        SplitCase{"two_lfs_at_the_end_give_an_empty_last_line", ":00\n:01\n\n", {":00", ":01", ""}},
        SplitCase{"cr_lf_loses_its_cr", ":00\r\n:01\r\n", {":00", ":01"}},
        SplitCase{"only_one_cr_before_lf_is_removed", ":00\r\r\n", {":00\r"}},
        SplitCase{"cr_elsewhere_stays", ":0\r0\n", {":0\r0"}},
        SplitCase{"cr_at_the_very_end_stays", ":00\r", {":00\r"}},
        SplitCase{"lone_cr_is_a_line_of_one_cr", "\r", {"\r"}},
        SplitCase{"empty_line_in_the_middle", ":00\n\n:01", {":00", "", ":01"}},
        SplitCase{"leading_space_is_kept", " :00\n", {" :00"}},
        SplitCase{"non_ascii_bytes_are_kept", ":\xC3\xA9\n", {":\xC3\xA9"}}),
    [](const testing::TestParamInfo<SplitCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

TEST(CheckHexLine, RefusesOnlyEmptyLinesAndLinesNotStartingWithAColon) {
    EXPECT_EQ(check_hex_line(""), HexLineProblem::Empty);
    EXPECT_EQ(check_hex_line(" :00000001FF"), HexLineProblem::MissingColon);
    // A lone CR is not empty, so it fails on its first character. The split hands over exactly
    // such a line when a text ends in a CR.
    EXPECT_EQ(check_hex_line("\r"), HexLineProblem::MissingColon);
    EXPECT_EQ(check_hex_line("00000001FF"), HexLineProblem::MissingColon);
    // Nothing after the colon is examined: the boot loader judges digits, lengths and checksums.
    EXPECT_EQ(check_hex_line(":"), std::nullopt);
    // Letters after the colon still pass, because only the first character is looked at.
    EXPECT_EQ(check_hex_line(":zz not hex at all"), std::nullopt);
    EXPECT_EQ(check_hex_line(":00000001FF"), std::nullopt);
}

}  // namespace
}  // namespace relvo::firmware
