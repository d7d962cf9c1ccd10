#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and nothing else.
# Does nothing when every package is present; runs `apt-get update` only when one is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git dpkg-dev
  libboost1.81-dev libudev-dev libicu-dev libbrotli-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  xvfb xauth x11-utils xdotool imagemagick poppler-utils locales libgdk-pixbuf2.0-bin librsvg2-common
  nodejs npm
  # the package test checks the desktop entry and the .deb as a distribution would
  desktop-file-utils lintian
  # what the package depends on beside the libraries: the sans font of the page's font stack (the end-to-end
  # tests measure text in it)
  fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# A Node.js that did not come from Debian (for example a newer one in /usr/bin) serves as well.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do
    [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p")
  done
  missing=("${filtered[@]}")
fi

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
