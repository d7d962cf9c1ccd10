#include "shell/page_bridge_protocol.hpp"

#include <gtest/gtest.h>

#include "json/writer.hpp"

namespace relvo::shell {
namespace {

TEST(PageBridgeProtocol, ReadsCallEnvelopes) {
    auto call = parse_call(R"({"cmd":"save_config","args":{"name":"A","config":{"b":1,"a":2}}})");
    ASSERT_TRUE(call.ok()) << call.error();
    EXPECT_EQ(call->command, "save_config");
    // The arguments arrive parsed: keys sorted, whatever order the page wrote them in.
    EXPECT_EQ(json::to_compact(call->args), R"({"config":{"a":2,"b":1},"name":"A"})");

    auto bare = parse_call(R"({"cmd":"list_ports"})");
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(json::to_compact(bare->args), "{}");

    // A name is passed on byte for byte; matching it is the handler's business.
    auto odd = parse_call(R"({"cmd":"Ping ","args":[1]})");
    ASSERT_TRUE(odd.ok());
    EXPECT_EQ(odd->command, "Ping ");
    EXPECT_EQ(json::to_compact(odd->args), "[1]");
}

TEST(PageBridgeProtocol, RefusesWhatIsNoCall) {
    for (const std::string_view text :
         {"", "nonsense", "[]", "{}", R"({"cmd":7})", R"({"args":{}})", R"({"cmd":"x","args":{})"}) {
        auto call = parse_call(text);
        ASSERT_FALSE(call.ok()) << text;
        EXPECT_TRUE(call.error().starts_with("invalid call: ")) << call.error();
    }
}

TEST(PageBridgeProtocol, TagsRepliesAndWritesPlainTextAsAJsonString) {
    EXPECT_EQ(encode_resolve("null"), "rnull");
    EXPECT_EQ(encode_reject(R"({"code":"x"})"), R"(j{"code":"x"})");
    EXPECT_EQ(plain_text_rejection("Command \"a\\b\" not found"), R"("Command \"a\\b\" not found")");
}

// The name as the page sent it, byte for byte, inside the text.
TEST(PageBridgeProtocol, RejectsANameThatNoHandlerTookAsPlainText) {
    EXPECT_EQ(unknown_command_rejection("Ping"), R"("Command Ping not found")");
    EXPECT_EQ(unknown_command_rejection("ping "), R"("Command ping  not found")");
    EXPECT_EQ(unknown_command_rejection(""), R"("Command  not found")");
    EXPECT_EQ(unknown_command_rejection("a\"b\n"), R"("Command a\"b\n not found")");
}

TEST(PageBridgeProtocol, KnowsTheEmbeddedPages) {
    // A case a line, as laid out by hand.
    // clang-format off
    const struct {
        std::string_view uri;
        bool ours;
    } cases[] = {
        {"relvo://app", true},
        {"relvo://app/", true},
        {"relvo://app/channels", true},
        {"relvo://application/", false},
        {"relvo://app.evil/", false},
        {"relvo://other/", false},
        {"https://app/", false},
        {"about:blank", false},
        {"", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(is_app_page_uri(c.uri), c.ours) << c.uri;
    }
}

}  // namespace
}  // namespace relvo::shell
