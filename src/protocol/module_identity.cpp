/*
 * Writes a module's identity as one compact JSON object. Received Latin-1 texts are converted to
 * UTF-8, and single characters are encoded as one-character UTF-8 strings before
 * json::write_string writes them. The serial bytes become plain integers.
 */
#include "protocol/module_identity.hpp"

#include "json/writer.hpp"
#include "text/quoted.hpp"
#include "text/utf8.hpp"

namespace relvo::protocol {
namespace {

void write_latin1_string(std::string& out, std::string_view latin1) {
    json::write_string(out, text::latin1_to_utf8(latin1));
}

void write_character(std::string& out, char32_t character) {
    std::string utf8;
    text::append_utf8(utf8, character);
    json::write_string(out, utf8);
}

}  // namespace

void module_identity_to_json(std::string& out, const ModuleIdentity& identity) {
    out += "{\"model\":";
    write_latin1_string(out, identity.model);
    out += ",\"suffix\":";
    write_character(out, identity.suffix);
    out += ",\"connector\":";
    write_character(out, identity.connector);
    out += ",\"firmware\":";
    write_latin1_string(out, identity.firmware);
    out += ",\"serial\":[";
    // Commas go only between the six integers, giving e.g. [1,2,3,4,5,6].
    for (std::size_t i = 0; i < identity.serial.size(); ++i) {
        if (i != 0) out.push_back(',');
        out += std::to_string(identity.serial[i]);
    }
    out += "],\"name\":";
    write_latin1_string(out, identity.name);
    out.push_back('}');
}

}  // namespace relvo::protocol
