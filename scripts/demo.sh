#!/usr/bin/env bash
# Tries the program without hardware: starts a simulated module on a pseudo-terminal and the end-to-end build
# of the program with that port listed as "Simulated module" and a scratch data folder.
#   scripts/demo.sh [build folder]      (default: build)
set -euo pipefail
build=${1:-build}
simulator=$(find "$build" -type f -name relvo-sim-module -perm -u+x | head -n1)
program="$build/relvo-config-e2e"
if [ -z "$simulator" ] || [ ! -x "$program" ]; then
  echo "demo.sh: build first (make build): need relvo-sim-module and relvo-config-e2e in $build" >&2
  exit 1
fi
data=$(mktemp -d "${TMPDIR:-/tmp}/relvo-demo-XXXXXX")
ports=$(mktemp "${TMPDIR:-/tmp}/relvo-demo-port-XXXXXX")
# The simulated module gets a boot loader, so that a firmware upload can be tried as well.
"$simulator" >"$ports" <<<"boot-loader 3" &
sim=$!
cleanup() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  rm -f "$ports"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  [ -s "$ports" ] && break
  sleep 0.05
done
port=$(head -n1 "$ports")
[ -n "$port" ] || { echo "demo.sh: the simulated module did not start" >&2; exit 1; }
echo "Simulated module on $port; configurations go to $data/configs. Close the window to end the demo."
"$program" --usb-port "$port" --data-dir "$data" >/dev/null
