// Enumerates the system's serial ports with their type (USB with its texts, PCI, Bluetooth or unknown),
// through the device manager. Opens no port; the only part of the program that talks to the device manager.
#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"
#include "serial/port_info.hpp"

namespace relvo::serial {

// The "tty" devices that have a device node, in the device manager's order; the error is its failure text.
Result<std::vector<SystemPort>, std::string> list_system_ports();

}  // namespace relvo::serial
