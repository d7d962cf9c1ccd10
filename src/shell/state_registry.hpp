// Keeps one shared value per type for the life of the process (the serial link's state, the flash cancel flag).
// Registering a type twice is a fatal error that names the type; looking up an unregistered type gives nullptr.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace relvo::shell {

class StateRegistry {
public:
    template <class T>
    void manage(std::shared_ptr<T> state) {
        const std::type_index key(typeid(T));
        if (states_.contains(key)) {
            fail_duplicate(typeid(T).name());
        }
        states_.emplace(key, std::shared_ptr<void>(std::move(state)));
    }

    template <class T>
    std::shared_ptr<T> get() const {
        const auto found = states_.find(std::type_index(typeid(T)));
        if (found == states_.end()) {
            return nullptr;
        }
        return std::static_pointer_cast<T>(found->second);
    }

private:
    // Prints "state for type <demangled name> is already managed" to stderr and ends the process with 101.
    [[noreturn]] static void fail_duplicate(const char* mangled_type_name);

    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace relvo::shell
