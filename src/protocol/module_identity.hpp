// What a module says about itself in its "U" reply, and the JSON payload of that reply's event.
// Holds received characters as they came; decodes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace relvo::protocol {

// model, firmware and name are received texts: each char is one received byte (Latin-1). suffix and
// connector are single received characters (U+0000..U+00FF). A "U" reply fills model, suffix and
// connector only; the rest stay empty or zero (they arrive in "V", "S" and "N" replies of their own).
struct ModuleIdentity {
    std::string model;
    char32_t suffix = 0;
    char32_t connector = 0;
    std::string firmware;
    std::array<std::uint8_t, 6> serial{};
    std::string name;
    friend bool operator==(const ModuleIdentity&, const ModuleIdentity&) = default;
};

// Appends {"model":…,"suffix":…,"connector":…,"firmware":…,"serial":[6 integers],"name":…}, compact,
// the received texts converted to UTF-8.
void module_identity_to_json(std::string& out, const ModuleIdentity& identity);

}  // namespace relvo::protocol
