// Feeds arbitrary bytes to the configuration file reader. A refusal must say why in well-formed UTF-8;
// whatever it accepts must hold a UTF-8 module name and survive the writers: the pretty (file) text and
// the compact text both read back to the same configuration.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "protocol/stored_config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using relvo::fuzz::require;
    namespace protocol = relvo::protocol;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto config = protocol::stored_config_from_json_text(bytes);
    if (!config) {
        require(!config.error().empty(), "a refusal has a message");
        require(relvo::fuzz::is_well_formed_utf8(config.error()), "the message is UTF-8");
        require(config.error().find(" at line ") != std::string_view::npos, "the message has a position");
        return 0;
    }
    require(relvo::fuzz::is_well_formed_utf8(config->module_name), "the module name is UTF-8");
    const auto pretty = protocol::stored_config_from_json_text(protocol::stored_config_to_pretty_json(*config));
    require(pretty && *pretty == *config, "the pretty text reads back equal");
    const auto compact = protocol::stored_config_from_json_text(protocol::stored_config_to_json(*config));
    require(compact && *compact == *config, "the compact text reads back equal");
    return 0;
}
