// The program under the start-up benchmark: the product's start-up with the page's first script and its first
// painted navigation link marked on standard output (marker.h), and a data folder of its own.
// Usage: startup_probe DATA_FOLDER
#include <cstdio>

#include "app/run.hpp"
#include "marker.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_probe DATA_FOLDER\n");
        return 2;
    }
    relvo::app::TestHooks hooks;
    hooks.shell.console_to_stdout = true;
    hooks.shell.first_page_script = RELVO_STARTUP_MARKER_SCRIPT;
    hooks.shell.data_dir = argv[1];
    relvo::app::run_with(std::move(hooks));
}
