/*
 * Checks that module_identity_to_json appends one JSON object with its keys in a fixed order. Each
 * received byte is written as the character with the same code point, with quotes and control
 * characters escaped.
 */
#include "protocol/module_identity.hpp"

#include <gtest/gtest.h>

#include <string>

namespace relvo::protocol {
namespace {

std::string to_json(const ModuleIdentity& identity) {
    // The prefix stays in the expected output, which proves the writer appends to the string it is
    // given.
    std::string out = "prefix:";  // appends, never replaces
    module_identity_to_json(out, identity);
    return out;
}

TEST(ModuleIdentityToJson, WritesTheKeysInOrder) {
    ModuleIdentity identity;
    identity.model = "M8";
    identity.suffix = U'A';
    identity.connector = U'8';
    EXPECT_EQ(to_json(identity),
              "prefix:{\"model\":\"M8\",\"suffix\":\"A\",\"connector\":\"8\",\"firmware\":\"\","
              "\"serial\":[0,0,0,0,0,0],\"name\":\"\"}");
}

TEST(ModuleIdentityToJson, WritesReceivedBytesAsTheirCharacters) {
    ModuleIdentity identity;
    identity.model = "R\xE9lais \"8\"";
    identity.suffix = 0xE9;
    identity.connector = U'"';
    identity.firmware = "FW\t2";
    identity.serial = {0, 1, 127, 128, 254, 255};
    identity.name = std::string("\x85\0", 2);
    EXPECT_EQ(to_json(identity),
              "prefix:{\"model\":\"R\u00e9lais \\\"8\\\"\",\"suffix\":\"\u00e9\",\"connector\":\"\\\"\","
              "\"firmware\":\"FW\\t2\",\"serial\":[0,1,127,128,254,255],\"name\":\"\u0085\\u0000\"}");
}

}  // namespace
}  // namespace relvo::protocol
