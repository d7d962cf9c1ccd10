/*
 * Lists the system's serial ports by asking libudev for every "tty" device that has a device node,
 * and classifies each one by walking up its parent devices. An rfcomm name or a bluetooth parent
 * gives Bluetooth, a pci parent gives PCI, and a usb parent gives a USB port whose manufacturer
 * and product texts are looked up in several places, one after another. Every libudev object
 * created here is held in a UdevPtr, so it is unreferenced on every return path; the parent
 * devices are obtained from the tty device and are not unreferenced here.
 */
#include "serial/udev_port_lister.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include <libudev.h>

#include "base/io_error.hpp"

namespace relvo::serial {

namespace {

// One deleter covers the four libudev object types: overload resolution picks the matching unref
// function, so UdevPtr<T> works for each of them.
struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
    void operator()(udev_hwdb* hwdb) const { udev_hwdb_unref(hwdb); }
};
template <class T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// A missing value (nullptr) becomes nullopt rather than an empty text, so pick can tell "absent"
// from empty and fall through to the next source.
std::optional<std::string> text_or_none(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    return std::string(text);
}

// The *_ENC properties write unsafe bytes as \xNN (a space is "\x20").
std::string decode_udev_escapes(std::string_view encoded) {
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Needs a backslash, an 'x' and two more bytes. For "ab\x20c", at i=2 the digits "20" give
        // byte 0x20, and i += 3 plus the loop's ++i resume at index 6, the "c". A backslash too
        // near the end, or one not followed by hex digits, is copied as it is.
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
            unsigned value = 0;
            if (std::sscanf(std::string(encoded.substr(i + 2, 2)).c_str(), "%2x", &value) == 1) {
                decoded += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        decoded += encoded[i];
    }
    return decoded;
}

// Queries the hardware database by the device's USB ids: idVendor "1a2b" and idProduct "00ff" give
// the pattern "usb:v1A2Bp00FF*". Returns the value of the first listed property named key, or
// nullopt when an id is missing, the database cannot be opened or no property has that name.
std::optional<std::string> hwdb_property(udev* context, udev_device* usb_device, const char* key) {
    const char* vendor_id = udev_device_get_sysattr_value(usb_device, "idVendor");
    const char* product_id = udev_device_get_sysattr_value(usb_device, "idProduct");
    if (vendor_id == nullptr || product_id == nullptr) {
        return std::nullopt;
    }
    UdevPtr<udev_hwdb> hwdb(udev_hwdb_new(context));
    if (!hwdb) {
        return std::nullopt;
    }
    auto upper = [](std::string hex) {
        for (char& c : hex) {
            if (c >= 'a' && c <= 'f') {
                c = static_cast<char>(c - 'a' + 'A');  // the database's keys are upper-case
            }
        }
        return hex;
    };
    const std::string modalias = "usb:v" + upper(vendor_id) + "p" + upper(product_id) + "*";
    for (auto* entry = udev_hwdb_get_properties_list_entry(hwdb.get(), modalias.c_str(), 0); entry != nullptr;
         entry = udev_list_entry_get_next(entry)) {
        if (std::string_view(udev_list_entry_get_name(entry)) == key) {
            return text_or_none(udev_list_entry_get_value(entry));
        }
    }
    return std::nullopt;
}

// A USB port's texts, first found wins: the USB device's own attributes (the strings it reports itself), then
// the device manager's encoded properties ID_VENDOR_ENC / ID_MODEL_ENC, then the hardware database's
// ID_VENDOR_FROM_DATABASE / ID_MODEL_FROM_DATABASE (which needs no running device manager daemon).
SystemPort usb_port(std::string name, udev* context, udev_device* tty, udev_device* usb_device) {
    // Each pick returns the first hit of four sources. The encoded and database properties are
    // checked on the tty device before the USB device, and only the encoded ones are unescaped.
    auto pick = [&](const char* attribute, const char* encoded_key,
                    const char* database_key) -> std::optional<std::string> {
        if (auto own = text_or_none(udev_device_get_sysattr_value(usb_device, attribute))) {
            return own;
        }
        for (udev_device* holder : {tty, usb_device}) {
            if (const char* encoded = udev_device_get_property_value(holder, encoded_key)) {
                return decode_udev_escapes(encoded);
            }
        }
        for (udev_device* holder : {tty, usb_device}) {
            if (auto known = text_or_none(udev_device_get_property_value(holder, database_key))) {
                return known;
            }
        }
        // The hardware database is opened anew for each pick that gets this far, so a port with no
        // other text opens it twice.
        return hwdb_property(context, usb_device, database_key);
    };
    return SystemPort{std::move(name), PortKind::Usb, pick("manufacturer", "ID_VENDOR_ENC", "ID_VENDOR_FROM_DATABASE"),
                      pick("product", "ID_MODEL_ENC", "ID_MODEL_FROM_DATABASE")};
}

// By the subsystems of the parent devices; rfcomm ports are virtual and have none, so they go by name.
SystemPort classify(std::string name, udev* context, udev_device* tty) {
    if (std::string_view(udev_device_get_sysname(tty)).starts_with("rfcomm")) {
        return SystemPort{std::move(name), PortKind::Bluetooth, std::nullopt, std::nullopt};
    }
    // The nearest ancestor with a recognised subsystem decides. Ancestors with no subsystem, or
    // with any other subsystem, are passed over.
    for (udev_device* parent = udev_device_get_parent(tty); parent != nullptr;
         parent = udev_device_get_parent(parent)) {
        const char* subsystem = udev_device_get_subsystem(parent);
        if (subsystem == nullptr) {
            continue;
        }
        const std::string_view parent_subsystem(subsystem);
        if (parent_subsystem == "usb") {
            // The usb parent found may be an interface rather than the device itself. The texts
            // and ids are read from the usb_device ancestor when there is one, else from the
            // parent that matched.
            udev_device* usb_device = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
            return usb_port(std::move(name), context, tty, usb_device != nullptr ? usb_device : parent);
        }
        if (parent_subsystem == "pci") {
            return SystemPort{std::move(name), PortKind::Pci, std::nullopt, std::nullopt};
        }
        if (parent_subsystem == "bluetooth") {
            return SystemPort{std::move(name), PortKind::Bluetooth, std::nullopt, std::nullopt};
        }
    }
    return SystemPort{std::move(name), PortKind::Unknown, std::nullopt, std::nullopt};
}

}  // namespace

Result<std::vector<SystemPort>, std::string> list_system_ports() {
    UdevPtr<udev> context(udev_new());
    if (!context) {
        // udev_new may fail without setting errno; ENOMEM is reported then, so the text is never
        // that of errno 0.
        return err(os_error_text(errno != 0 ? errno : ENOMEM));
    }
    UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate) {
        return err(os_error_text(errno != 0 ? errno : ENOMEM));
    }
    // These libudev calls return a negative errno value on failure, hence the negation.
    if (const int code = udev_enumerate_add_match_subsystem(enumerate.get(), "tty"); code < 0) {
        return err(os_error_text(-code));
    }
    if (const int code = udev_enumerate_scan_devices(enumerate.get()); code < 0) {
        return err(os_error_text(-code));
    }
    std::vector<SystemPort> ports;
    for (auto* entry = udev_enumerate_get_list_entry(enumerate.get()); entry != nullptr;
         entry = udev_list_entry_get_next(entry)) {
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device) {
            continue;  // gone since the scan
        }
        const char* node = udev_device_get_devnode(device.get());
        if (node == nullptr) {
            continue;
        }
        // The device node path becomes the port's name. The SystemPort is built before the UdevPtr
        // unreferences the device at the end of this iteration.
        ports.push_back(classify(node, context.get(), device.get()));
    }
    return ports;
}

}  // namespace relvo::serial
