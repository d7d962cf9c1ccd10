#include "json/value.hpp"

namespace relvo::json {

const Value* Value::find(std::string_view key) const {
    const auto* object = std::get_if<Object>(&storage_);
    if (object == nullptr) {
        return nullptr;
    }
    // Objects are small (argument objects have a handful of members), so a scan beats a search
    // and also serves objects built in any order.
    for (const auto& [member_key, member_value] : *object) {
        if (member_key == key) {
            return &member_value;
        }
    }
    return nullptr;
}

}  // namespace relvo::json
