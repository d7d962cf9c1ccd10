#!/usr/bin/env bash
# Runs a command on a virtual display of its own, with a fresh HOME and XDG folders, then stops the display.
# The server picks a free display number itself (-displayfd), so parallel tests never race for one. It never
# resets (-noreset): by default an X server resets when its last client leaves and drops every client that
# connects meanwhile, so a short client (xwininfo polling for the window) could refuse the display to the
# program that was just starting (twice in some 300 starts on a busy machine).
set -euo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/relvo-xvfb-XXXXXX")
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
for _ in $(seq 1 600); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$scratch/display" ] || { echo "with_xvfb.sh: Xvfb did not start" >&2; exit 1; }
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export DISPLAY=":$(head -n1 "$scratch/display")" GDK_BACKEND=x11 HOME="$scratch/home" \
  XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
  XDG_RUNTIME_DIR="$scratch/runtime" RELVO_TEST_SCRATCH="$scratch" GSETTINGS_BACKEND=memory
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
