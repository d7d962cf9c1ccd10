// Brotli (RFC 7932) decompression of one embedded file. Compression happens only at build time, in tools/.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.hpp"

namespace relvo::shell {

// The plain bytes of a complete Brotli stream; `size_hint` (the known plain size, or 0) only presizes the buffer.
// A truncated or corrupt stream gives the decoder's error text.
Result<std::string, std::string> brotli_decompress(std::span<const std::uint8_t> compressed, std::size_t size_hint = 0);

}  // namespace relvo::shell
