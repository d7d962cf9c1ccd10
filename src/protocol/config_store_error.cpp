#include "protocol/config_store_error.hpp"

#include "text/quoted.hpp"

namespace relvo::protocol {
namespace {

ErrorPayload internal(std::string message) {
    ErrorPayload payload{"internal", std::move(message), {}};
    payload.values.emplace("detail", payload.message);
    return payload;
}

struct Payload {
    ErrorPayload operator()(const ConfigEmptyName&) const {
        return {"config_empty_name", "config name is empty", {}};
    }
    ErrorPayload operator()(const ConfigUnsafeName& e) const {
        return {"config_unsafe_name", "config name " + text::quote_text(e.name) + " contains forbidden characters",
                {{"name", e.name}}};
    }
    ErrorPayload operator()(const ConfigNotFound& e) const {
        return {"config_not_found", "config " + text::quote_text(e.name) + " not found", {{"name", e.name}}};
    }
    ErrorPayload operator()(const ConfigIo& e) const {
        return internal("io error on " + e.path.string() + ": " + io_error_text(e.error));
    }
    ErrorPayload operator()(const ConfigParse& e) const {
        return internal("could not parse " + e.path.string() + ": " + e.json_error);
    }
    ErrorPayload operator()(const ConfigSerialise& e) const {
        return internal("could not serialise: " + e.json_error);
    }
};

}  // namespace

ErrorPayload config_store_error_payload(const ConfigStoreError& error) {
    return std::visit(Payload{}, error);
}

std::string config_store_error_display(const ConfigStoreError& error) {
    return config_store_error_payload(error).message;
}

}  // namespace relvo::protocol
