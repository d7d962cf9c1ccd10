/*
 * Checks content_type_for, which takes a path and the file's bytes: a known extension decides the
 * type, matched regardless of case as the .SVG case shows, and only otherwise are the leading
 * bytes sniffed, ending in application/octet-stream when nothing matches.
 */
#include "shell/content_type.hpp"

#include <string>

#include <gtest/gtest.h>

namespace relvo::shell {
namespace {

TEST(ContentType, ComesFromTheExtensionFirst) {
    const struct {
        std::string_view path;
        std::string_view expected;
    } cases[] = {
        {"/index.html", "text/html"},
        {"/_app/immutable/entry/start.BxK2.js", "text/javascript"},
        {"/x.mjs", "text/javascript"},
        {"/_app/immutable/assets/0.Ab12.css", "text/css"},
        {"/_app/version.json", "application/json"},
        {"/favicon.png", "image/png"},
        {"/logo.SVG", "image/svg+xml"},
        {"/font.woff2", "font/woff2"},
        {"/app.webmanifest", "application/manifest+json"},
    };
    for (const auto& c : cases) {
        // The content would sniff as something else: the extension wins.
        EXPECT_EQ(content_type_for(c.path, "GIF89a"), c.expected) << c.path;
    }
}

TEST(ContentType, IsSniffedWhenTheExtensionIsUnknown) {
    const struct {
        std::string_view path;
        // A std::string, built with an explicit length where a signature holds a zero byte, so the
        // PNG and WebP cases keep every byte.
        std::string content;
        std::string_view expected;
    } cases[] = {
        {"/picture", std::string("\x89PNG\r\n\x1a\n", 8) + "rest", "image/png"},
        {"/picture.bin", "GIF87a....", "image/gif"},
        {"/photo", "\xff\xd8\xff\xe0", "image/jpeg"},
        {"/image", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
        {"/drawing", "  <svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"},
        {"/page", "\n<!doctype html><html></html>", "text/html"},
        {"/data", "{\"version\":\"1\"}", "application/json"},
        {"/.hidden", "[1,2]", "application/json"},  // a leading dot is no extension
        {"/blob.xyz", "\x01\x02", "application/octet-stream"},
        {"/empty", "", "application/octet-stream"},
    };
    // Sniffing skips leading whitespace before markup, and an unknown extension such as .xyz is
    // sniffed just like a path with none.
    for (const auto& c : cases) {
        EXPECT_EQ(content_type_for(c.path, c.content), c.expected) << c.path;
    }
}

}  // namespace
}  // namespace relvo::shell
