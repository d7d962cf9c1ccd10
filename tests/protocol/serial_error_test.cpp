/*
 * Tests the JSON payloads of serial errors. Each SerialError variant must give the same compact
 * JSON through both serial_error_to_json and error_to_json_value. That JSON holds a code, a
 * message and, when the variant has data, a values object. The payload message must also equal
 * serial_error_display.
 */
#include "protocol/serial_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "json/writer.hpp"

namespace relvo::protocol {
namespace {

// One variant with its exact compact JSON; within values the keys appear sorted, so detail comes
// before port.
struct Case {
    SerialError error;
    const char* json;
};

TEST(SerialErrorPayload, EveryVariantAsItsJson) {
    const Case cases[] = {
        {AlreadyConnected{"COM3"},
         R"j({"code":"already_connected","message":"already connected to COM3","values":{"port":"COM3"}})j"},
        {NotConnected{}, R"j({"code":"not_connected","message":"not connected"})j"},
        {CouldNotOpen{"COM3", "Device or resource busy (os error 16)"},
         R"j({"code":"could_not_open","message":"could not open COM3: Device or resource busy (os error 16)",)j"
         R"j("values":{"detail":"Device or resource busy (os error 16)","port":"COM3"}})j"},
        {ListPortsFailed{"udev is not available"},
         R"j({"code":"list_ports_failed","message":"could not list ports: udev is not available",)j"
         R"j("values":{"detail":"udev is not available"}})j"},
        {WriteFailed{IoError::of_kind(io_kind::WRITE_ZERO)},
         R"j({"code":"write_failed","message":"write failed: write zero","values":{"detail":"write zero"}})j"},
        {WriteFailed{IoError::from_errno(EIO)},
         R"j({"code":"write_failed","message":"write failed: Input/output error (os error 5)",)j"
         R"j("values":{"detail":"Input/output error (os error 5)"}})j"},
        // Port names and details are inserted unchanged, never quoted.
        {AlreadyConnected{"/dev/tty\"x\""},
         R"j({"code":"already_connected","message":"already connected to /dev/tty\"x\"",)j"
         R"j("values":{"port":"/dev/tty\"x\""}})j"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::to_compact(serial_error_to_json(c.error)), c.json);
        EXPECT_EQ(json::to_compact(error_to_json_value(c.error)), c.json);
        // This keeps the message field and the display text from drifting apart.
        EXPECT_EQ(serial_error_payload(c.error).message, serial_error_display(c.error));
    }
}

// The port comes before the operating-system detail, separated by a colon.
TEST(SerialErrorDisplay, CouldNotOpenNamesThePortFirst) {
    const std::string text = serial_error_display(CouldNotOpen{"COM3", "No such file or directory (os error 2)"});
    EXPECT_EQ(text, "could not open COM3: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace relvo::protocol
