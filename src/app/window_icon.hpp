// The window's icon, drawn at build time by tools/make_icons and compiled into the program.
#pragma once

#include "shell/shell_context.hpp"

namespace relvo::app {

// 32 x 32 pixels, RGBA, 8 bits per channel, rows top to bottom.
shell::WindowIcon window_icon();

}  // namespace relvo::app
