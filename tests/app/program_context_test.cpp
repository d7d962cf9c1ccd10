/*
 * Checks the fixed application context that build_app_context returns: the package and window
 * settings, the window icon's size and pixels, and the embedded front-end asset table. The asset
 * checks compare the table with the folder named by RELVO_EMBEDDED_FROM. Both must hold the same
 * set of files, the entries must be sorted, each must decompress with Brotli back to the exact
 * bytes on disk, and each must be found by its own path. The page-icon test reads the PNG header
 * straight from the decompressed bytes. It skips when the table holds a single entry, which it
 * takes as the placeholder page.
 */
#include "app/program_context.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "shell/brotli.hpp"

namespace relvo::app {
namespace {

TEST(AppContext, HoldsTheProgramsFixedSettings) {
    const shell::AppContext context = build_app_context();
    EXPECT_EQ(context.package.product_name, "Relvo Config");
    EXPECT_EQ(context.package.version, "1.0.0");
    EXPECT_EQ(context.package.identifier, "com.relvo.config");
    EXPECT_FALSE(context.package.description.empty());
    EXPECT_EQ(context.window.label, "main");
    EXPECT_EQ(context.window.page, "index.html");
    EXPECT_EQ(context.window.title, "Relvo Config");
    EXPECT_EQ(context.window.width, 1280);
    EXPECT_EQ(context.window.height, 800);
    EXPECT_EQ(context.window.min_width, 1280);
    EXPECT_EQ(context.window.min_height, 800);
}

TEST(AppContext, TheWindowIconIsThirtyTwoSquareRgbaAndNotBlank) {
    const shell::WindowIcon icon = build_app_context().icon;
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    // Four bytes per pixel: 32 × 32 × 4 = 4096 bytes.
    ASSERT_EQ(icon.rgba.size(), 32u * 32u * 4u);
    // Pixel (16,16) starts at (16 × 32 + 16) × 4 = 2112; offset +3 is its alpha byte.
    const std::size_t centre = (16 * 32 + 16) * 4;
    EXPECT_EQ(icon.rgba[centre + 3], 255) << "the centre is opaque";
    // Index 3 is the alpha byte of pixel (0,0), the top-left corner.
    EXPECT_EQ(icon.rgba[3], 0) << "the corners are transparent (rounded tile)";
}

// The embedded table is exactly the folder it was built from: every file, byte for byte, sorted, nothing else.
TEST(AppContext, EmbedsEveryFileOfTheBuiltFrontEnd) {
    const std::filesystem::path root = RELVO_EMBEDDED_FROM;
    std::set<std::string> on_disk;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            // Paths are keyed with a leading slash and forward separators, the form the table
            // uses, so the two sets can be compared directly.
            on_disk.insert("/" + entry.path().lexically_relative(root).generic_string());
        }
    }
    const shell::AssetTable& table = *build_app_context().assets;
    // Equal counts, every table path found on disk and the uniqueness check below together make
    // the two sets identical.
    ASSERT_EQ(table.entries().size(), on_disk.size());
    std::size_t plain_total = 0;
    std::size_t compressed_total = 0;
    std::string previous;
    for (const shell::Asset& asset : table.entries()) {
        const std::string path(asset.path);
        // A strict less-than against the previous path checks order and uniqueness in one step;
        // the empty starting string sorts below any path.
        EXPECT_LT(previous, path) << "sorted and unique";
        previous = path;
        ASSERT_TRUE(on_disk.contains(path)) << path;
        // substr(1) drops the leading slash; otherwise filesystem's operator/ would treat the path
        // as absolute and discard root.
        std::ifstream file(root / path.substr(1), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto plain = shell::brotli_decompress(asset.data, asset.plain_size);
        ASSERT_TRUE(plain.ok()) << path;
        EXPECT_EQ(plain.value(), bytes) << path;
        EXPECT_EQ(asset.plain_size, bytes.size()) << path;
        // find must return the address of this very entry, not an equal copy of it.
        EXPECT_EQ(table.find(path), &asset);
        plain_total += bytes.size();
        compressed_total += asset.data.size();
    }
    ASSERT_NE(table.find("/index.html"), nullptr);
    // Only a front end of more than 10000 bytes is held to the ratio, so a tiny table is not.
    if (plain_total > 10000) {
        EXPECT_LT(compressed_total * 3, plain_total) << "Brotli keeps the front end under a third of its size";
    }
}

// The page icon of the built front end: a PNG of 128 x 128 pixels, grey with an alpha channel (colour type 4,
// 8 bits). The placeholder page that a build without the front end embeds has none.
TEST(AppContext, ThePageIconIsA128SquareGreyPngWithAlpha) {
    const shell::AssetTable& table = *build_app_context().assets;
    if (table.entries().size() == 1) {
        GTEST_SKIP() << "the placeholder page is embedded";
    }
    const shell::Asset* icon = table.find("/favicon.png");
    ASSERT_NE(icon, nullptr);
    auto png = shell::brotli_decompress(icon->data, icon->plain_size);
    ASSERT_TRUE(png.ok());
    const std::string& bytes = png.value();
    // 33 bytes cover the whole IHDR chunk: 8 of signature, 4 of length, 4 of type, 13 of data and
    // 4 of CRC.
    ASSERT_GE(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    // PNG stores integers big-endian; offsets 16 and 20 hold the width and height from IHDR, and
    // offsets 24 and 25 the bit depth and colour type.
    const auto big_endian = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(big_endian(16), 128) << "width";
    EXPECT_EQ(big_endian(20), 128) << "height";
    EXPECT_EQ(static_cast<unsigned char>(bytes[24]), 8) << "bit depth";
    EXPECT_EQ(static_cast<unsigned char>(bytes[25]), 4) << "colour type: grey with alpha";
}

}  // namespace
}  // namespace relvo::app
