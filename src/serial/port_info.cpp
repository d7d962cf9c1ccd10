/*
 * Maps a system port to its list entry and writes that entry as JSON.
 */
#include "serial/port_info.hpp"

#include "json/writer.hpp"

namespace relvo::serial {

std::optional<PortInfo> port_info_from_system(const SystemPort& port) {
    switch (port.kind) {
    case PortKind::Usb:
        // A product text that is present wins even when it is empty.
        if (port.product) {
            return PortInfo{port.name, port.product};
        }
        if (port.manufacturer) {
            return PortInfo{port.name, port.manufacturer};
        }
        return PortInfo{port.name, std::string("USB serial")};
    case PortKind::Pci:
    case PortKind::Bluetooth: return PortInfo{port.name, std::nullopt};
    // Breaks out to return nothing, so the port is left out of the list.
    case PortKind::Unknown: break;
    }
    return std::nullopt;
}

void port_info_to_json(std::string& out, const PortInfo& info) {
    out += "{\"name\":";
    json::write_string(out, info.name);
    out += ",\"description\":";
    if (info.description) {
        json::write_string(out, *info.description);
    } else {
        // A missing description is written as JSON null.
        out += "null";
    }
    out += '}';
}

}  // namespace relvo::serial
