// A command called through the dispatcher's table as the page bridge calls it: its arguments given as JSON text,
// its answers kept in an AnswerSlot. Says whether the dispatcher took the name; checks nothing of the answer.
// Header-only; users link relvo_app_core themselves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/dispatcher.hpp"
#include "json/parser.hpp"
#include "shell/app_handle.hpp"
#include "shell/invocation.hpp"
#include "shell/state_registry.hpp"
#include "support/answer_slot.hpp"

namespace relvo::test_support {

struct DispatchedCall {
    bool taken = false;  // the name is one of the commands
    std::shared_ptr<AnswerSlot> answers;
};

// Arguments that are not JSON are a fault of the test (reported as one); the call then gets no arguments.
inline DispatchedCall dispatch_call(const std::string& command, const std::string& args_json,
                                    std::shared_ptr<shell::AppHandle> app,
                                    std::shared_ptr<const shell::StateRegistry> states) {
    auto args = json::parse_value(args_json);
    EXPECT_TRUE(args.ok()) << args_json;
    auto answers = std::make_shared<AnswerSlot>();
    shell::Invocation invocation{command, args.ok() ? args.value() : json::Value(), answers, std::move(app),
                                 std::move(states)};
    const bool taken = app::dispatch_command(std::move(invocation));
    return {taken, std::move(answers)};
}

}  // namespace relvo::test_support
