// The one handler of the application's own commands: finds the command by its exact name, runs the
// synchronous ones on the calling (window) thread and starts the others as detached tasks on the async
// runtime. Every handled call is answered exactly once. Knows the names; the bodies live in src/commands.
#pragma once

#include "shell/invocation.hpp"

namespace relvo::app {

// true when the name is one of the commands (the call is then answered, now or by its task); false for any
// other name, with the call left unanswered for the shell to reject ("Command {} not found").
bool dispatch_command(shell::Invocation invocation);

}  // namespace relvo::app
