// An optional registered state with ports that list_ports appends after the system's own, in this order.
// Lets a test program offer pseudo-terminals as if they were USB adapters; the real program never
// registers it.
#pragma once

#include <vector>

#include "serial/port_info.hpp"

namespace relvo::serial {

struct ExtraPorts {
    std::vector<SystemPort> ports;
};

}  // namespace relvo::serial
