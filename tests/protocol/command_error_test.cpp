#include "protocol/command_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "json/writer.hpp"

namespace relvo::protocol {
namespace {

TEST(CommandErrorPayload, WrappedSerialAndStoreErrorsKeepTheirPayload) {
    const SerialError serial_errors[] = {
        NotConnected{}, AlreadyConnected{"COM3"}, CouldNotOpen{"COM3", "busy"},
        WriteFailed{IoError::of_kind(io_kind::write_zero)}};
    for (const auto& serial : serial_errors) {
        const CommandError wrapped = serial;
        EXPECT_EQ(command_error_payload(wrapped), serial_error_payload(serial));
        EXPECT_EQ(json::to_compact(command_error_to_json(wrapped)), json::to_compact(serial_error_to_json(serial)));
    }
    const ConfigStoreError store_errors[] = {ConfigEmptyName{}, ConfigUnsafeName{"a/b"}, ConfigNotFound{"x"},
                                             ConfigSerialise{"bad"}};
    for (const auto& store : store_errors) {
        EXPECT_EQ(command_error_payload(CommandError(store)), config_store_error_payload(store));
    }
}

TEST(CommandErrorPayload, InternalDetailIsTheWholeMessageOrOnlyTheResolverText) {
    struct Case {
        CommandError error;
        const char* json;
    };
    const Case cases[] = {
        {ProtocolError(NameContainsCr{"a\rb"}),
         R"({"code":"internal","message":"module name \"a\\rb\" contains a CR",)"
         R"("values":{"detail":"module name \"a\\rb\" contains a CR"}})"},
        {ProtocolError(InvalidChannelIndex{8}),
         R"({"code":"internal","message":"invalid channel index 8, expected 0..7",)"
         R"("values":{"detail":"invalid channel index 8, expected 0..7"}})"},
        {ConfigDirUnresolved{"no home directory"},
         R"({"code":"internal","message":"could not resolve config directory: no home directory",)"
         R"("values":{"detail":"no home directory"}})"},
        {ConfigStoreError(ConfigIo{"/data/configs", IoError::from_errno(ENOENT)}),
         R"({"code":"internal","message":"io error on /data/configs: No such file or directory (os error 2)",)"
         R"("values":{"detail":"io error on /data/configs: No such file or directory (os error 2)"}})"},
        {SerialError(NotConnected{}), R"({"code":"not_connected","message":"not connected"})"},
        {ConfigStoreError(ConfigUnsafeName{"a/b"}),
         R"({"code":"config_unsafe_name","message":"config name \"a/b\" contains forbidden characters",)"
         R"("values":{"name":"a/b"}})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::to_compact(error_to_json_value(c.error)), c.json);
        EXPECT_EQ(command_error_display(c.error), command_error_payload(c.error).message);
    }
}

}  // namespace
}  // namespace relvo::protocol
