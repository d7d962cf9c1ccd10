#!/usr/bin/env bash
# Measures start-up time and peak memory of the program against a bare WebKitGTK window (5 runs each by
# default) on a virtual display of its own. Usage: bench/startup/measure.sh <build folder> [runs] [script|nav]
#   script (the default): exec to the first page script;
#   nav: exec to the first painted navigation link, and where the program's time goes (see measure.mjs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: measure.sh <build folder> [runs] [script|nav]}" && pwd)
ninja -C "$build" bare_window startup_probe >/dev/null
exec "$here/../../tests/e2e/with_xvfb.sh" node "$here/measure.mjs" "$build" "${2:-5}" "${3:-script}"
