// What the system says about one serial port (SystemPort), and the entry of the list_ports answer built from
// it (PortInfo) with its JSON form. Pure: enumerating the ports is udev_port_lister.hpp's job.
#pragma once

#include <optional>
#include <string>

namespace relvo::serial {

enum class PortKind { Usb, Pci, Bluetooth, Unknown };

struct SystemPort {
    std::string name;  // the device path, e.g. /dev/ttyUSB0
    PortKind kind = PortKind::Unknown;
    // USB ports only; a text that is present counts even when it is empty.
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;
};

struct PortInfo {
    std::string name;
    std::optional<std::string> description;
    friend bool operator==(const PortInfo&, const PortInfo&) = default;
};

// USB: the product text, else the manufacturer text, else "USB serial"; PCI and Bluetooth: no description;
// a port of no known type is left out (nothing).
std::optional<PortInfo> port_info_from_system(const SystemPort& port);

// {"name":…,"description":… or null}
void port_info_to_json(std::string& out, const PortInfo& info);

}  // namespace relvo::serial
