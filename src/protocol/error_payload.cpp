/*
 * Turns an error payload into a JSON object with code and message first. A "values" object is
 * added only when the map holds entries, copied in the map's key order.
 */
#include "protocol/error_payload.hpp"

namespace relvo::protocol {

json::Value error_payload_to_json(const ErrorPayload& payload) {
    json::Object object;
    object.emplace_back("code", payload.code);
    object.emplace_back("message", payload.message);
    if (!payload.values.empty()) {
        json::Object values;
        values.reserve(payload.values.size());
        for (const auto& [key, value] : payload.values) {  // std::map: keys already ascending by bytes
            values.emplace_back(key, value);
        }
        object.emplace_back("values", std::move(values));
    }
    return object;
}

}  // namespace relvo::protocol
