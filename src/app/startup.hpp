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

// The stack is fixed rather than left to the default because a new thread's default stack is whatever stack
// limit the program was started with (`ulimit -s`: 8 MiB on a stock system, 2 MiB when unlimited, less where a
// user lowered it); fixed, the build has the same room as a stock main thread on every machine. The build itself
// needs far less today (it fills in constants and points at the embedded table). The message of a failed start
// names the size, so the two change together.
inline constexpr std::size_t CONTEXT_THREAD_STACK_SIZE = 8 * 1024 * 1024;
inline constexpr const char* CONTEXT_THREAD_NAME = "context-builder";

// Runs `build` on a new thread named "context-builder" with an 8 MiB stack and waits for it. The context, or
// the message to end with: "unable to create thread with 8MiB stack: <system error>" when the thread cannot be
// created, "the generated application context failed during creation: <what>" when `build` fails.
Result<shell::AppContext, std::string> build_context_on_own_thread(const std::function<shell::AppContext()>& build);

// Writes the message and a line end to standard error and ends the process with status 101 at once.
// 101 is the one status of every fatal error of the program (the shell's duplicate state ends with it too,
// shell/state_registry.cpp) and of nothing else: closing the window ends with 0, a crash by its signal, and
// the end-to-end program's usage error with 2. So a script that starts the program
// (tests/app/program_start_test.sh) tells "could not start" from any other end by the status alone; the message
// on standard error says which failure it was.
[[noreturn]] void fail_startup(std::string_view message);

}  // namespace relvo::app
