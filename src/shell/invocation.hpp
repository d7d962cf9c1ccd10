// One command call from the page as the shell hands it to the dispatcher: the name, the argument object,
// a one-shot responder, and access to the application handle and the registered states.
#pragma once

#include <memory>
#include <string>

#include "json/value.hpp"
#include "shell/app_handle.hpp"
#include "shell/state_registry.hpp"

namespace relvo::shell {

// Answers a call exactly once. Both take JSON text: a success value, or the rejection (an error payload
// object, or a JSON string holding a plain-text message). Callable from any thread.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void resolve(std::string json_text) = 0;
    virtual void reject(std::string json_text) = 0;
};

struct Invocation {
    std::string command;
    json::Value args;  // the page's argument object, parsed (each key once, sorted by key)
    std::shared_ptr<Responder> responder;
    std::shared_ptr<AppHandle> app;
    std::shared_ptr<const StateRegistry> states;
};

}  // namespace relvo::shell
