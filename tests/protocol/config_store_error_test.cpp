/*
 * Pins the payload and display text of each ConfigStoreError variant tested here. The empty,
 * unsafe and not-found names get their own code, and the last two add a `name` value. I/O, parse
 * and serialise failures all become an `internal` payload whose detail repeats the full message.
 */
#include "protocol/config_store_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace relvo::protocol {
namespace {

// Pairs an error with the exact payload it must produce; comparing payloads covers code, message
// and values together.
struct Case {
    ConfigStoreError error;
    ErrorPayload payload;
};

// Builds the expected `internal` payload, in which the detail is the whole message; for example
// `could not serialise: key must be a string` appears in both places.
ErrorPayload internal(const std::string& message) {
    return {"internal", message, {{"detail", message}}};
}

TEST(ConfigStoreErrorPayload, EveryVariant) {
    const std::string io = "io error on /home/u/.local/share/app/configs/a.json: Permission denied (os error 13)";
    const std::string parse = "could not parse /tmp/x.json: missing field `channels` at line 3 column 1";
    // In the quoted names the message escapes a tab as backslash-t and a quote as backslash-quote,
    // while the `name` value keeps the raw characters. ConfigIo messages show the path followed by
    // the error text and its OS error number, and ConfigParse messages show the path followed by
    // the parser's own message.
    const Case cases[] = {
        {ConfigEmptyName{}, {"config_empty_name", "config name is empty", {}}},
        {ConfigUnsafeName{"a/b"},
         {"config_unsafe_name", "config name \"a/b\" contains forbidden characters", {{"name", "a/b"}}}},
        {ConfigUnsafeName{"tab\there"},
         {"config_unsafe_name", "config name \"tab\\there\" contains forbidden characters", {{"name", "tab\there"}}}},
        {ConfigNotFound{"Halle \"3\""},
         {"config_not_found", "config \"Halle \\\"3\\\"\" not found", {{"name", "Halle \"3\""}}}},
        {ConfigIo{"/home/u/.local/share/app/configs/a.json", IoError::from_errno(EACCES)}, internal(io)},
        {ConfigIo{"/tmp/configs", IoError::of_kind(io_kind::INVALID_UTF8)},
         internal("io error on /tmp/configs: stream did not contain valid UTF-8")},
        {ConfigParse{"/tmp/x.json", "missing field `channels` at line 3 column 1"}, internal(parse)},
        {ConfigSerialise{"key must be a string"}, internal("could not serialise: key must be a string")},
        // A path is shown as text: bytes that are not UTF-8 (a Latin-1 name, a cut-off sequence) as U+FFFD.
        {ConfigIo{"/tmp/caf\xE9.json", IoError::from_errno(ENOENT)},
         internal("io error on /tmp/caf\ufffd.json: No such file or directory (os error 2)")},
        {ConfigParse{"/tmp/\xC3\xA9t\xC3/x.json", "trailing characters at line 1 column 3"},
         internal("could not parse /tmp/\xC3\xA9t\ufffd/x.json: trailing characters at line 1 column 3")},
    };
    for (const auto& c : cases) {
        // The message is streamed on failure so a failing case can be told apart, since the cases
        // carry no index.
        EXPECT_EQ(config_store_error_payload(c.error), c.payload) << c.payload.message;
        EXPECT_EQ(config_store_error_display(c.error), c.payload.message);
    }
}

}  // namespace
}  // namespace relvo::protocol
