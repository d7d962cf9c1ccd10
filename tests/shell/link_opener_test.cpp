/*
 * Checks is_openable_address against a table of addresses. http and https in any letter case,
 * mailto and tel are accepted. Other schemes, https: without a host, spaces or line breaks inside,
 * a bare word, a leading colon and the empty string are refused.
 */
#include "shell/link_opener.hpp"

#include <gtest/gtest.h>

namespace relvo::shell {
namespace {

TEST(LinkOpener, OpensOnlyWebMailAndTelephoneAddresses) {
    const struct {
        std::string_view uri;
        bool openable;
    } cases[] = {
        {"https://relvo.example/docs", true},
        {"http://relvo.example/", true},
        {"HTTPS://relvo.example/", true},
        {"mailto:support@relvo.example", true},
        {"tel:+4912345", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"relvo://app/channels", false},
        {"ftp://relvo.example/", false},
        {"data:text/html,hi", false},
        {"smb://share/x", false},
        {"https:relvo.example", false},  // no host part
        {"https://relvo.example/a b", false},
        {"https://relvo.example/\n", false},
        {"mailto", false},
        {":https://x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The streamed address names the failing case in the test output.
        EXPECT_EQ(is_openable_address(c.uri), c.openable) << c.uri;
    }
}

}  // namespace
}  // namespace relvo::shell
