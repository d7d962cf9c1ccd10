/*
 * Tests how system serial ports become PortInfo entries, each a name with an optional description,
 * how those entries are written as JSON, and how the port list is built. port_info_from_system
 * picks the description by kind. A USB port uses the product text, else the manufacturer, else
 * "USB serial"; PCI and Bluetooth ports get none; unknown ports are dropped. port_infos_from maps
 * either a system list or its error, keeps the system order and appends the extra ports.
 * list_ports is also checked against this machine's real ports.
 */
#include "serial/port_info.hpp"

#include <gtest/gtest.h>

#include "commands/serial_commands.hpp"
#include "serial/udev_port_lister.hpp"

using relvo::serial::PortInfo;
using relvo::serial::PortKind;
using relvo::serial::SystemPort;

namespace {

// One system port and the PortInfo expected from it, or nullopt when the port must be left out;
// the label names the failing case.
struct MappingCase {
    const char* label;
    SystemPort port;
    std::optional<PortInfo> expected;
};

}  // namespace

TEST(PortInfoFromSystem, DescribesEachKindOfPort) {
    // The empty-product case shows that an empty string still counts as a product, so it wins over
    // the manufacturer instead of falling through to it.
    const std::vector<MappingCase> cases = {
        {"usb with both texts takes the product",
         {"/dev/ttyUSB0", PortKind::Usb, "FTDI", "FT232R USB UART"},
         PortInfo{"/dev/ttyUSB0", "FT232R USB UART"}},
        {"usb with manufacturer only",
         {"/dev/ttyUSB1", PortKind::Usb, "Prolific", std::nullopt},
         PortInfo{"/dev/ttyUSB1", "Prolific"}},
        {"usb with neither text",
         {"/dev/ttyACM0", PortKind::Usb, std::nullopt, std::nullopt},
         PortInfo{"/dev/ttyACM0", "USB serial"}},
        {"an empty product still counts", {"/dev/ttyUSB2", PortKind::Usb, "Maker", ""}, PortInfo{"/dev/ttyUSB2", ""}},
        {"pci has no description",
         {"/dev/ttyS4", PortKind::Pci, std::nullopt, std::nullopt},
         PortInfo{"/dev/ttyS4", std::nullopt}},
        {"bluetooth has no description",
         {"/dev/rfcomm0", PortKind::Bluetooth, std::nullopt, std::nullopt},
         PortInfo{"/dev/rfcomm0", std::nullopt}},
        {"unknown kind is left out", {"/dev/ttyS0", PortKind::Unknown, std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relvo::serial::port_info_from_system(c.port), c.expected) << c.label;
    }
}

// The description is written as a JSON string with inner quotes escaped, or as null when absent;
// non-ASCII text passes through unescaped.
TEST(PortInfoToJson, WritesNameThenDescriptionOrNull) {
    const std::vector<std::pair<PortInfo, std::string>> cases = {
        {{"/dev/ttyUSB0", "FT232R \"UART\""}, R"({"name":"/dev/ttyUSB0","description":"FT232R \"UART\""})"},
        {{"/dev/ttyS4", std::nullopt}, R"({"name":"/dev/ttyS4","description":null})"},
        {{"COM3", "Prüfgerät"}, R"({"name":"COM3","description":"Prüfgerät"})"},
    };
    for (const auto& [info, expected] : cases) {
        std::string out;
        relvo::serial::port_info_to_json(out, info);
        EXPECT_EQ(out, expected);
    }
}

TEST(ListPorts, KeepsSystemOrderLeavesOutUnknownAndAppendsExtraPorts) {
    std::vector<SystemPort> system = {
        {"/dev/ttyS0", PortKind::Unknown, std::nullopt, std::nullopt},
        {"/dev/ttyUSB0", PortKind::Usb, std::nullopt, "Adapter"},
        {"/dev/ttyS4", PortKind::Pci, std::nullopt, std::nullopt},
    };
    // The extra port goes through the same mapping and comes after the system ports: the unknown
    // /dev/ttyS0 is dropped, so three system entries and one extra give three results.
    relvo::serial::ExtraPorts extra{{{"/dev/pts/9", PortKind::Usb, std::nullopt, "Simulated module"}}};
    auto infos = relvo::commands::port_infos_from(system, &extra);
    ASSERT_TRUE(infos.ok());
    const std::vector<PortInfo> expected = {
        {"/dev/ttyUSB0", "Adapter"}, {"/dev/ttyS4", std::nullopt}, {"/dev/pts/9", "Simulated module"}};
    EXPECT_EQ(infos.value(), expected);
}

TEST(ListPorts, SystemFailureBecomesListPortsFailed) {
    // A failed system listing arrives as an error string and becomes the list-ports failure, with
    // the system text kept after "could not list ports: ".
    auto infos = relvo::commands::port_infos_from(relvo::err(std::string("Permission denied (os error 13)")), nullptr);
    ASSERT_FALSE(infos.ok());
    EXPECT_EQ(relvo::protocol::serial_error_display(infos.error()),
              "could not list ports: Permission denied (os error 13)");
}

TEST(ListPorts, TheRealSystemListCanBeRead) {
    // Whatever this machine has: the call succeeds, and no pseudo-terminal or virtual console is listed.
    auto ports = relvo::serial::list_system_ports();
    ASSERT_TRUE(ports.ok()) << ports.error();
    // nullptr passes no extra ports, so every name checked below comes from the system list alone.
    auto infos = relvo::commands::list_ports(nullptr);
    ASSERT_TRUE(infos.ok());
    for (const auto& info : infos.value()) {
        EXPECT_FALSE(info.name.starts_with("/dev/pts/")) << info.name;
        EXPECT_NE(info.name, "/dev/tty0");
        EXPECT_NE(info.name, "/dev/console");
    }
}
