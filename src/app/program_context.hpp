// The program's application context: its package information, the window "main", its icon and the embedded
// front end, filled into the shell's form (shell/shell_context.hpp) before the shell starts. Every value is a
// constant; building cannot fail.
#pragma once

#include "shell/shell_context.hpp"

namespace relvo::app {

inline constexpr const char* APPLICATION_IDENTIFIER = "com.relvo.config";

shell::AppContext build_app_context();

}  // namespace relvo::app
