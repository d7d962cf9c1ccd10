// Feeds arbitrary bytes to the configuration file reader. Whatever it accepts must survive the file
// writer: the pretty text reads back to the same configuration, and so does the compact text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/stored_config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto config = relvo::protocol::stored_config_from_json_bytes(bytes);
    if (!config) {
        if (config.error().empty()) {
            std::abort();  // every failure must say why
        }
        return 0;
    }
    const auto pretty = relvo::protocol::stored_config_from_json_bytes(
        relvo::protocol::stored_config_to_pretty_json(config.value()));
    if (!pretty || !(pretty.value() == config.value())) {
        std::abort();
    }
    const auto compact =
        relvo::protocol::stored_config_from_json_text(relvo::protocol::stored_config_to_json(config.value()));
    if (!compact || !(compact.value() == config.value())) {
        std::abort();
    }
    return 0;
}
