#include "protocol/config_store_error.hpp"

#include "text/quoted.hpp"
#include "text/utf8.hpp"

namespace relvo::protocol {
namespace {

// A path as text: its bytes need not be UTF-8 (a Latin-1 file name), so what is not is shown as U+FFFD. The
// error keeps the path itself, whose bytes name the file.
std::string path_text(const std::filesystem::path& path) {
    return text::replace_ill_formed_utf8(path.native());
}

ErrorPayload internal(std::string message) {
    ErrorPayload payload{"internal", std::move(message), {}};
    payload.values.emplace("detail", payload.message);
    return payload;
}

struct Payload {
    ErrorPayload operator()(const ConfigEmptyName&) const { return {"config_empty_name", "config name is empty", {}}; }
    ErrorPayload operator()(const ConfigUnsafeName& e) const {
        return {"config_unsafe_name",
                "config name " + text::quote_text(e.name) + " contains forbidden characters",
                {{"name", e.name}}};
    }
    ErrorPayload operator()(const ConfigNotFound& e) const {
        return {"config_not_found", "config " + text::quote_text(e.name) + " not found", {{"name", e.name}}};
    }
    ErrorPayload operator()(const ConfigIo& e) const {
        return internal("io error on " + path_text(e.path) + ": " + io_error_text(e.error));
    }
    ErrorPayload operator()(const ConfigParse& e) const {
        return internal("could not parse " + path_text(e.path) + ": " + e.json_error);
    }
    ErrorPayload operator()(const ConfigSerialise& e) const { return internal("could not serialise: " + e.json_error); }
};

}  // namespace

ErrorPayload config_store_error_payload(const ConfigStoreError& error) {
    return std::visit(Payload{}, error);
}

std::string config_store_error_display(const ConfigStoreError& error) {
    return config_store_error_payload(error).message;
}

}  // namespace relvo::protocol
