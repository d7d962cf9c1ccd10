/*
 * Fills the shell's AppContext with constant package information, the window "main" loading
 * index.html, the compiled icon, and a pointer to the embedded asset table.
 */
#include "app/program_context.hpp"

#include "app/embedded_assets.hpp"
#include "app/window_icon.hpp"

namespace relvo::app {

shell::AppContext build_app_context() {
    shell::AppContext context;
    context.package = {
        "Relvo Config",
        "1.0.0",
        APPLICATION_IDENTIFIER,
        "Configures Relvo modules over a serial port: channels, watchdog, stored configurations and firmware.",
    };
    context.window = {"main", "index.html", "Relvo Config", 1280, 800, 1280, 800};
    context.icon = window_icon();
    context.assets = &embedded_assets();
    return context;
}

}  // namespace relvo::app
