#!/usr/bin/env bash
# Runs one npm step in the UI folder under a lock, so that several build folders can share one node_modules.
#   npm_step.sh ci <ui folder>                  install the locked packages (skipped when already installed)
#   npm_step.sh build <ui folder> <copy folder>  build, then copy the result out while still holding the lock
#   npm_step.sh test <ui folder>                 run the unit tests
#   npm_step.sh lint <ui folder>                 check the layout and the rules (Prettier, ESLint, svelte-check) of
#                                               the UI and of the Node scripts in tests/e2e and bench
#   npm_step.sh format <ui folder>               lay out the same files in place (Prettier)
set -euo pipefail
step=$1
ui=$(cd "$2" && pwd)
lock="${TMPDIR:-/tmp}/relvo-ui-$(printf '%s' "$ui" | sha1sum | cut -c1-12).lock"
exec 9>"$lock"
flock 9
cd "$ui"
export npm_config_update_notifier=false npm_config_fund=false npm_config_audit=false
case "$step" in
  ci)
    hash=$(sha256sum package-lock.json | cut -d' ' -f1)
    if [ -f node_modules/.relvo-lock-hash ] && [ "$(cat node_modules/.relvo-lock-hash)" = "$hash" ]; then
      exit 0
    fi
    # A tree that npm installed after the lock file last changed is taken as it is.
    if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
      npm ci --loglevel=error
    fi
    echo "$hash" > node_modules/.relvo-lock-hash
    ;;
  build)
    # Someone building by hand in the folder holds Vite's own lock: wait for them a little.
    for attempt in 1 2 3 4 5 6; do
      if npm run build --silent >"$lock.log" 2>&1; then
        break
      fi
      if [ "$attempt" = 6 ] || ! grep -q "Found another Vite build process" "$lock.log"; then
        cat "$lock.log" >&2
        exit 1
      fi
      sleep 5
    done
    rm -rf "$3"
    cp -r build "$3"
    ;;
  test)
    npm test --silent
    ;;
  lint)
    npm run lint --silent
    ;;
  format)
    npm run format --silent
    ;;
  *)
    echo "npm_step.sh: unknown step $step" >&2
    exit 2
    ;;
esac
