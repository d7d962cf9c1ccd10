#include "shell/asset_table.hpp"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace relvo::shell {
namespace {

// Entries need data only to be told apart; the bytes are never decompressed here.
constexpr std::uint8_t NO_DATA[] = {0};
constexpr std::array<Asset, 6> ENTRIES{{
    {"/_app/env.js", NO_DATA, 1},
    {"/a b.txt", NO_DATA, 1},
    {"/channels.html", NO_DATA, 1},
    {"/docs/index.html", NO_DATA, 1},
    {"/favicon.png", NO_DATA, 1},
    {"/index.html", NO_DATA, 1},
}};
const AssetTable TABLE{ENTRIES};

TEST(AssetTable, FindsOnlyExactPaths) {
    ASSERT_NE(TABLE.find("/channels.html"), nullptr);
    EXPECT_EQ(TABLE.find("/channels.html")->path, "/channels.html");
    EXPECT_EQ(TABLE.find("channels.html"), nullptr);
    EXPECT_EQ(TABLE.find("/Channels.html"), nullptr);
    EXPECT_EQ(TABLE.find("/channels.htm"), nullptr);
    EXPECT_EQ(TABLE.find(""), nullptr);
    EXPECT_EQ(AssetTable{}.find("/index.html"), nullptr);
}

TEST(AssetTable, ResolvesRequestPathsWithTheFourTries) {
    const struct {
        std::string_view request;
        std::string_view served;
    } cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/channels", "/channels.html"},  // a reload at "/channels"
        {"channels", "/channels.html"},   // without its leading "/"
        {"/channels.html", "/channels.html"},
        {"/docs", "/docs/index.html"},
        {"/docs/", "/index.html"},  // "/docs/" + ".html" and "/docs//index.html" do not exist
        {"/_app/env.js", "/_app/env.js"},
        {"/%63hannels", "/channels.html"},  // percent-decoded before the tries
        {"/a%20b.txt", "/a b.txt"},
        {"%2Fchannels", "/channels.html"},  // decoded first, then one leading "/" dropped
        {"//channels", "/index.html"},      // only one "/" is dropped
        {"/nope", "/index.html"},
        {"/channels/deeper", "/index.html"},
        {"/CHANNELS", "/index.html"},
    };
    for (const auto& c : cases) {
        const Asset* served = resolve_asset(TABLE, c.request);
        ASSERT_NE(served, nullptr) << c.request;
        EXPECT_EQ(served->path, c.served) << "request " << c.request;
    }
}

TEST(AssetTable, WithoutAnIndexPageUnknownPathsFindNothing) {
    constexpr std::array<Asset, 1> ONLY{{{"/channels.html", NO_DATA, 1}}};
    const AssetTable small{ONLY};
    EXPECT_EQ(resolve_asset(small, "/nope"), nullptr);
    ASSERT_NE(resolve_asset(small, "/channels"), nullptr);
}

// A build with the router's fallback page: an unknown page path, at any depth or with a final "/", is answered
// with "404.html", whose references are absolute and so resolve from any folder; a file path (its last segment
// names a file other than a page) is answered only by its own entry, so that a script or style asked for under
// a wrong folder is not found instead of being answered with a page.
TEST(AssetTable, UnknownPagesGetTheFallbackPageAndUnknownFilesNothing) {
    constexpr std::array<Asset, 6> WITH_FALLBACK{{
        {"/404.html", NO_DATA, 1},
        {"/_app/env.js", NO_DATA, 1},
        {"/_app/version.json", NO_DATA, 1},
        {"/channels.html", NO_DATA, 1},
        {"/favicon.png", NO_DATA, 1},
        {"/index.html", NO_DATA, 1},
    }};
    const AssetTable built{WITH_FALLBACK};
    const struct {
        std::string_view request;
        std::string_view served;  // empty: not found
    } cases[] = {
        {"/", "/index.html"},
        {"/channels", "/channels.html"},
        {"/_app/env.js", "/_app/env.js"},
        {"/nonexistent", "/404.html"},
        {"/foo/bar", "/404.html"},
        {"/foo/", "/404.html"},
        {"/channels/", "/404.html"},  // the router reads it as "/channels"
        {"/channels/deeper", "/404.html"},
        {"/foo/bar.html", "/404.html"},  // a page name is still a page
        {"/foo/BAR.HTM", "/404.html"},
        {"/v1.2/", "/404.html"},   // a dot in a folder's name does not make a file
        {"/foo/_app/env.js", ""},  // the start page's "./_app/env.js" seen from "/foo/bar"
        {"/channels/_app/version.json", ""},
        {"/foo/favicon.png", ""},
        {"/_app/immutable/entry/gone.js", ""},
        {"/styles.css", ""},
        {"/%66oo/x.js", ""},  // decoded before it is judged
    };
    for (const auto& c : cases) {
        const Asset* served = resolve_asset(built, c.request);
        if (c.served.empty()) {
            EXPECT_EQ(served, nullptr) << "request " << c.request << " served " << served->path;
        } else {
            ASSERT_NE(served, nullptr) << c.request;
            EXPECT_EQ(served->path, c.served) << "request " << c.request;
        }
    }
    // Without a fallback page the start page stands in for unknown pages, never for files.
    EXPECT_EQ(resolve_asset(TABLE, "/foo/bar")->path, "/index.html");
    EXPECT_EQ(resolve_asset(TABLE, "/foo/_app/env.js"), nullptr);
    EXPECT_EQ(resolve_asset(TABLE, "/nope.txt"), nullptr);
}

TEST(PercentDecode, UndoesEscapesAndKeepsBrokenOnes) {
    // A case a line, as laid out by hand.
    // clang-format off
    const struct {
        std::string_view text;
        std::string expected;
    } cases[] = {
        {"plain", "plain"},
        {"%41%62", "Ab"},
        {"%e4%B8%ad", "\xe4\xb8\xad"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz%41", "%zzA"},
        {"%%41", "%A"},
        {"%00", std::string(1, '\0')},
        {"a+b", "a+b"},  // "+" is not a space in a path
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(percent_decode(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace relvo::shell
