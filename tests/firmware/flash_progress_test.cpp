/*
 * Checks that progress is written as compact JSON with current before total, and that its event
 * name is the flash progress channel.
 */
#include "firmware/flash_progress.hpp"

#include <gtest/gtest.h>

namespace relvo::firmware {
namespace {

TEST(FlashProgressToJson, WritesCurrentThenTotalCompactly) {
    EXPECT_EQ(flash_progress_to_json({1, 3}), R"({"current":1,"total":3})");
    EXPECT_EQ(flash_progress_to_json({10000, 10000}), R"({"current":10000,"total":10000})");
    EXPECT_STREQ(FLASH_PROGRESS_EVENT, "flash://progress");
}

}  // namespace
}  // namespace relvo::firmware
