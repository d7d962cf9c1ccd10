/*
 * Checks brotli_decompress against streams made by the library's own encoder at its highest
 * quality: round trips from empty to several hundred kilobytes under varied hints, and refusal of
 * cut, padded and random input.
 */
#include "shell/brotli.hpp"

#include <string>
#include <vector>

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace relvo::shell {
namespace {

std::vector<std::uint8_t> compress(const std::string& plain) {
    // The encoder's bound plus a small margin; BrotliEncoderCompress overwrites size with the
    // count of bytes it wrote, so the resize below trims the buffer to the stream.
    std::size_t size = BrotliEncoderMaxCompressedSize(plain.size()) + 16;
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(BrotliEncoderCompress(11, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                                      reinterpret_cast<const std::uint8_t*>(plain.data()), &size, out.data()));
    out.resize(size);
    return out;
}

std::string sample_text(std::size_t size) {
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) {
        // Multiplying by 7919 modulo 1000 varies the numbers so the lines differ; each line ends
        // in a two-byte UTF-8 sequence, which the final resize may cut in half.
        text += "line " + std::to_string(i * 7919 % 1000) + " \xc3\xa4\n";
    }
    text.resize(size);
    return text;
}

TEST(Brotli, RoundTripsWithAndWithoutASizeHint) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{300000}}) {
        const std::string plain = sample_text(size);
        const auto compressed = compress(plain);
        // Each stream is decoded with a hint of 0, of its exact size and of 1; every hint must
        // give back the whole text.
        for (const std::size_t hint : {std::size_t{0}, size, std::size_t{1}}) {
            auto decoded = brotli_decompress(compressed, hint);
            ASSERT_TRUE(decoded.ok()) << size << ": " << decoded.error();
            EXPECT_EQ(decoded.value(), plain) << "size " << size << " hint " << hint;
        }
    }
}

TEST(Brotli, RefusesBrokenStreams) {
    const auto compressed = compress(sample_text(10000));
    const std::vector<std::uint8_t> truncated(compressed.begin(),
                                              compressed.begin() + static_cast<std::ptrdiff_t>(compressed.size() / 2));
    auto result = brotli_decompress(truncated);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "truncated Brotli stream");

    std::vector<std::uint8_t> trailing = compressed;
    // One zero byte after a complete stream must also make decoding fail.
    trailing.push_back(0);
    EXPECT_FALSE(brotli_decompress(trailing).ok());

    const std::vector<std::uint8_t> garbage(64, 0xff);
    EXPECT_FALSE(brotli_decompress(garbage).ok());
}

}  // namespace
}  // namespace relvo::shell
