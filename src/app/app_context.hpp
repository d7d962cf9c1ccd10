// The application's fixed settings: package information, the window "main", its icon and the embedded front
// end, as the shell needs them before it starts. Every value is a constant; building cannot fail.
#pragma once

#include "shell/app_context.hpp"

namespace relvo::app {

inline constexpr const char* application_identifier = "com.relvo.config";

shell::AppContext build_app_context();

}  // namespace relvo::app
