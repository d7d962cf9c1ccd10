// The errors of the configuration store with their texts, codes and payloads. Touches no file; the
// store raises these, and they reach the page inside a CommandError.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "base/io_error.hpp"
#include "protocol/error_payload.hpp"

namespace relvo::protocol {

struct ConfigEmptyName {
    friend bool operator==(const ConfigEmptyName&, const ConfigEmptyName&) = default;
};
struct ConfigUnsafeName {
    std::string name;
    friend bool operator==(const ConfigUnsafeName&, const ConfigUnsafeName&) = default;
};
struct ConfigNotFound {
    std::string name;
    friend bool operator==(const ConfigNotFound&, const ConfigNotFound&) = default;
};
struct ConfigIo {
    std::filesystem::path path;
    IoError error;
    friend bool operator==(const ConfigIo&, const ConfigIo&) = default;
};
// json_error: the JSON reader's text, e.g. "missing field `channels` at line 3 column 1".
struct ConfigParse {
    std::filesystem::path path;
    std::string json_error;
    friend bool operator==(const ConfigParse&, const ConfigParse&) = default;
};
struct ConfigSerialise {
    std::string json_error;
    friend bool operator==(const ConfigSerialise&, const ConfigSerialise&) = default;
};

using ConfigStoreError =
    std::variant<ConfigEmptyName, ConfigUnsafeName, ConfigNotFound, ConfigIo, ConfigParse, ConfigSerialise>;

// Names in quoted form ("config \"a/b\" contains forbidden characters"), paths as they are, but for bytes that
// are not UTF-8, which are shown as U+FFFD.
std::string config_store_error_display(const ConfigStoreError& error);

// The name errors keep their own code with the plain name as value; the file and JSON errors share
// "internal" with the whole message as "detail".
ErrorPayload config_store_error_payload(const ConfigStoreError& error);

}  // namespace relvo::protocol
