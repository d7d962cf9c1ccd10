/*
 * Decompresses one complete Brotli stream into a string. All input is fed at once to the streaming
 * decoder, and the output buffer grows until the decoder reports success or an error.
 */
#include "shell/brotli.hpp"

#include <memory>

#include <brotli/decode.h>

namespace relvo::shell {

Result<std::string, std::string> brotli_decompress(std::span<const std::uint8_t> compressed, std::size_t size_hint) {
    const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) {
        return err(std::string("out of memory"));
    }
    std::string out;
    // Without a hint, the buffer starts at four times the input plus 64: 100 compressed bytes
    // start with 464.
    out.resize(size_hint > 0 ? size_hint : compressed.size() * 4 + 64);
    std::size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    std::size_t written = 0;
    for (;;) {
        std::size_t available_out = out.size() - written;
        auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
        const BrotliDecoderResult result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // written is recomputed from the space the decoder left free. next_out is rebuilt from it
        // on every pass, because a resize may move the buffer.
        written = out.size() - available_out;
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (available_in != 0) {
                return err(std::string("trailing bytes after the Brotli stream"));
            }
            out.resize(written);
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: out.resize(out.size() * 2); break;
        // All input was given in the first call, so a request for more means the stream ended
        // early.
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT: return err(std::string("truncated Brotli stream"));
        case BROTLI_DECODER_RESULT_ERROR:
        default: return err(std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))));
        }
    }
}

}  // namespace relvo::shell
