// Any received line: the decoder answers a message or an error with a non-empty UTF-8 text, a name is
// UTF-8 text, and a decoded channel is exactly what the host would write back (reserved byte aside).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_check.hpp"
#include "protocol/host_commands.hpp"
#include "protocol/module_identity.hpp"
#include "protocol/nibble.hpp"
#include "protocol/reply_decoder.hpp"

using namespace relvo;
using namespace relvo::protocol;

namespace {

// Re-derives a decoded channel from its raw line. Its 18 characters are the letter Z, one index
// digit and 16 hex characters, which decode to an 8-byte image. It then checks that image and a
// round trip through the host's write command.
void check_channel(std::string_view line, const ChannelMessage& message) {
    fuzz::require(line.size() == 18 && line[0] == 'Z', "a channel comes only from an 18-character Z line");
    // Subtracting '0' turns the character into its digit value, so a '3' must give index 3.
    fuzz::require(message.index == static_cast<unsigned>(line[1] - '0'), "the index is the digit");
    auto image = decode_nibbles(line.substr(2));
    fuzz::require(image.ok(), "a decoded channel has a valid image");
    // Byte 6 is the reserved byte. Zeroing it in the received copy makes the comparison ignore
    // whatever the module sent there.
    image.value()[6] = 0;
    const ChannelImage written = channel_image(message.channel);
    fuzz::require(std::equal(written.begin(), written.end(), image.value().begin()),
                  "the channel image equals the received image with the reserved byte zeroed");

    std::string echoed = build_channel_write_command(message.index, message.channel).value();
    // Swapping the command's first character for Z turns the host's command into a module line, so
    // it can go back through parse_module_line and must give the same message.
    echoed[0] = 'Z';
    const auto again = parse_module_line(echoed);
    fuzz::require(again.ok() && std::get<ChannelMessage>(again.value()) == message,
                  "re-encoding the channel decodes to the same channel");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto decoded = parse_module_line(line);
    if (!decoded.ok()) {
        const std::string text = protocol_error_display(decoded.error());
        fuzz::require(!text.empty(), "the error text is not empty");
        fuzz::require(fuzz::is_well_formed_utf8(text), "the error text is UTF-8");
        return 0;
    }
    const ModuleMessage& message = decoded.value();
    if (const auto* channel = std::get_if<ChannelMessage>(&message)) {
        check_channel(line, *channel);
    } else if (const auto* identity = std::get_if<Identity>(&message)) {
        std::string json;
        module_identity_to_json(json, identity->identity);
        fuzz::require(fuzz::is_well_formed_utf8(json), "the identity payload is UTF-8");
        // The model must be the whole line but two bytes, so a 10-byte line gives an 8-byte model.
        fuzz::require(identity->identity.model.size() + 2 == size, "the model is the rest after the suffix");
    } else if (const auto* name = std::get_if<Name>(&message)) {
        fuzz::require(fuzz::is_well_formed_utf8(name->text), "the name is UTF-8");
        const std::string_view rest = line.substr(1);
        // Equality is demanded only when the bytes after the first character are already UTF-8.
        // Otherwise the name only has to be UTF-8 itself.
        fuzz::require(!fuzz::is_well_formed_utf8(rest) || name->text == rest, "a name in UTF-8 is its own bytes");
    } else if (std::holds_alternative<Unknown>(message)) {
        fuzz::require(static_cast<unsigned char>(line[0]) < 0x80, "only ASCII letters are unknown replies");
    }
    return 0;
}
