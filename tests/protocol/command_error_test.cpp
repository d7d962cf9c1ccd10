/*
 * Checks that a CommandError built from a serial or config store error reports exactly the payload
 * of the wrapped error, and that protocol errors, directory-resolution failures and config I/O
 * failures become `internal` payloads. The second test also ties the display text to the payload
 * message for each case, so the two renderings cannot drift apart.
 */
#include "protocol/command_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "json/writer.hpp"

namespace relvo::protocol {
namespace {

TEST(CommandErrorPayload, WrappedSerialAndStoreErrorsKeepTheirPayload) {
    const SerialError serial_errors[] = {NotConnected{}, AlreadyConnected{"COM3"}, CouldNotOpen{"COM3", "busy"},
                                         WriteFailed{IoError::of_kind(io_kind::WRITE_ZERO)}};
    for (const auto& serial : serial_errors) {
        // Copy-initialisation converts the SerialError implicitly; the result must match the
        // unwrapped error both as a payload struct and as compact JSON text.
        const CommandError wrapped = serial;
        EXPECT_EQ(command_error_payload(wrapped), serial_error_payload(serial));
        EXPECT_EQ(json::to_compact(command_error_to_json(wrapped)), json::to_compact(serial_error_to_json(serial)));
    }
    const ConfigStoreError store_errors[] = {ConfigEmptyName{}, ConfigUnsafeName{"a/b"}, ConfigNotFound{"x"},
                                             ConfigSerialise{"bad"}};
    for (const auto& store : store_errors) {
        // Store errors are wrapped the same way but compared only by payload.
        EXPECT_EQ(command_error_payload(CommandError(store)), config_store_error_payload(store));
    }
}

TEST(CommandErrorPayload, InternalDetailIsTheWholeMessageOrOnlyTheResolverText) {
    struct Case {
        CommandError error;
        const char* json;
    };
    // ConfigDirUnresolved is the only case here whose detail is shorter than its message: the
    // message adds the `could not resolve config directory: ` prefix, while the detail keeps only
    // the resolver's text. The protocol errors and ConfigIo put their whole message into the
    // detail. NotConnected carries no values, so its JSON has no `values` member at all.
    const Case cases[] = {
        {ProtocolError(NameContainsCr{"a\rb"}),
         R"j({"code":"internal","message":"module name \"a\\rb\" contains a CR",)j"
         R"j("values":{"detail":"module name \"a\\rb\" contains a CR"}})j"},
        {ProtocolError(InvalidChannelIndex{8}),
         R"j({"code":"internal","message":"invalid channel index 8, expected 0..7",)j"
         R"j("values":{"detail":"invalid channel index 8, expected 0..7"}})j"},
        {ConfigDirUnresolved{"no home directory"},
         R"j({"code":"internal","message":"could not resolve config directory: no home directory",)j"
         R"j("values":{"detail":"no home directory"}})j"},
        {ConfigStoreError(ConfigIo{"/data/configs", IoError::from_errno(ENOENT)}),
         R"j({"code":"internal","message":"io error on /data/configs: No such file or directory (os error 2)",)j"
         R"j("values":{"detail":"io error on /data/configs: No such file or directory (os error 2)"}})j"},
        {SerialError(NotConnected{}), R"j({"code":"not_connected","message":"not connected"})j"},
        {ConfigStoreError(ConfigUnsafeName{"a/b"}),
         R"j({"code":"config_unsafe_name","message":"config name \"a/b\" contains forbidden characters",)j"
         R"j("values":{"name":"a/b"}})j"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::to_compact(error_to_json_value(c.error)), c.json);
        EXPECT_EQ(command_error_display(c.error), command_error_payload(c.error).message);
    }
}

}  // namespace
}  // namespace relvo::protocol
