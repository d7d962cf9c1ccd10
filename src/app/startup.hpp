// The steps of start-up that can fail, and how the program ends when one does: a message on the standard
// error stream and exit status 101. Builds nothing of the window itself.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "shell/shell_context.hpp"

namespace relvo::app {

inline constexpr std::size_t CONTEXT_THREAD_STACK_SIZE = 8 * 1024 * 1024;
inline constexpr const char* CONTEXT_THREAD_NAME = "context-builder";

// Runs `build` on a new thread named "context-builder" with an 8 MiB stack and waits for it. The context, or
// the message to end with: "unable to create thread with 8MiB stack: <system error>" when the thread cannot be
// created, "the generated application context failed during creation: <what>" when `build` fails.
Result<shell::AppContext, std::string> build_context_on_own_thread(const std::function<shell::AppContext()>& build);

// Writes the message and a line end to standard error and ends the process with status 101 at once.
[[noreturn]] void fail_startup(std::string_view message);

}  // namespace relvo::app
