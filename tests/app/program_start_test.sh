#!/usr/bin/env bash
# The product program as a user starts it (run inside tests/e2e/with_xvfb.sh): its one window appears at
# 1280 x 800 titled "Relvo Config", arguments change nothing, and its data lands in the per-user folder.
# Without a display it ends with status 101 and a message. Usage: program_start_test.sh <relvo-config>
set -euo pipefail
program=$1

status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>"$RELVO_TEST_SCRATCH/no-display.err" || status=$?
[ "$status" = 101 ] || { echo "without a display: status $status, not 101" >&2; exit 1; }
grep -q "cannot open the display" "$RELVO_TEST_SCRATCH/no-display.err" ||
  { echo "without a display: message was: $(cat "$RELVO_TEST_SCRATCH/no-display.err")" >&2; exit 1; }

elsewhere="$RELVO_TEST_SCRATCH/elsewhere"
"$program" --automation --data-dir "$elsewhere" --usb-port /dev/null extra >"$RELVO_TEST_SCRATCH/out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
window=""
for _ in $(seq 1 600); do
  window=$(xwininfo -root -tree | grep '"Relvo Config": (' || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the program ended: $(cat "$RELVO_TEST_SCRATCH/out")" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "no window titled Relvo Config" >&2; exit 1; }
echo "$window" | grep -q ' 1280x800+' || { echo "window is not 1280x800: $window" >&2; exit 1; }
for _ in $(seq 1 300); do
  [ -d "$XDG_DATA_HOME/com.relvo.config/webview" ] && break
  sleep 0.1
done
[ -d "$XDG_DATA_HOME/com.relvo.config/webview" ] || { echo "no web view data under XDG_DATA_HOME" >&2; exit 1; }
[ ! -e "$elsewhere" ] || { echo "the program read its arguments" >&2; exit 1; }
[ ! -s "$RELVO_TEST_SCRATCH/out" ] || { echo "the program wrote: $(cat "$RELVO_TEST_SCRATCH/out")" >&2; exit 1; }
echo "window: $window"
