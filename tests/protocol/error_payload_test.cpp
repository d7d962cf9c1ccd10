/*
 * Checks how error_payload_to_json lays out an ErrorPayload: `code` then `message`, then a
 * `values` object only when the map is non-empty. Keys are sorted by bytes, text is escaped as
 * JSON, and non-ASCII UTF-8 is left unescaped.
 */
#include "protocol/error_payload.hpp"

#include <gtest/gtest.h>

#include "json/writer.hpp"

namespace relvo::protocol {
namespace {

TEST(ErrorPayloadToJson, LeavesOutAnEmptyValueMap) {
    const json::Value value = error_payload_to_json({"not_connected", "not connected", {}});
    ASSERT_TRUE(value.is_object());
    // Two members means an empty map yields no `values` key rather than an empty object.
    EXPECT_EQ(value.as_object().size(), 2u);
    EXPECT_EQ(json::to_compact(value), "{\"code\":\"not_connected\",\"message\":\"not connected\"}");
}

TEST(ErrorPayloadToJson, WritesValuesWithKeysAscendingByBytes) {
    // Upper-case letters sort before lower-case ones, and "Z" before "a", in byte order.
    const ErrorPayload payload{"internal", "m", {{"port", "p"}, {"detail", "d"}, {"Zeta", "z"}, {"a\"b", "q\nr"}}};
    // The quote inside a key and the newline inside a value come out as JSON escapes.
    EXPECT_EQ(json::to_compact(error_payload_to_json(payload)),
              "{\"code\":\"internal\",\"message\":\"m\","
              "\"values\":{\"Zeta\":\"z\",\"a\\\"b\":\"q\\nr\",\"detail\":\"d\",\"port\":\"p\"}}");
}

TEST(ErrorPayloadToJson, KeepsUtf8TextsAsTheyAre) {
    const ErrorPayload payload{"config_not_found", "config \"Pr\u00fcfstand\" not found", {{"name", "Pr\u00fcfstand"}}};
    // The u-umlaut passes through as raw UTF-8 bytes, not as a Unicode escape sequence.
    EXPECT_EQ(json::to_compact(error_payload_to_json(payload)),
              "{\"code\":\"config_not_found\",\"message\":\"config \\\"Pr\u00fcfstand\\\" not found\","
              "\"values\":{\"name\":\"Pr\u00fcfstand\"}}");
}

}  // namespace
}  // namespace relvo::protocol
