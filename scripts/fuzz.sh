#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and, with "run", runs each for a short bounded time.
# Skips quietly when clang's fuzzer runtime is not installed.
set -euo pipefail
mode=${1:-build}
dir=${2:-build-fuzz}
seconds=${FUZZ_SECONDS:-7}

if ! command -v clang++ >/dev/null 2>&1 || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: clang's libFuzzer runtime is not installed; skipped"
  exit 0
fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DRELVO_FUZZ=ON -DRELVO_BUILD_UI=OFF -DRELVO_BUILD_PROGRAM=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target relvo_fuzz_targets

[ "$mode" = run ] || exit 0
status=0
for target in "$dir"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/${name#fuzz_}"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  if "$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -print_final_stats=0 \
       -artifact_prefix="$dir/" "${args[@]}" >"$dir/$name.log" 2>&1; then
    echo "fuzz: $name ran ${seconds}s, nothing found"
  else
    echo "fuzz: $name FAILED"; tail -n 40 "$dir/$name.log"; status=1
  fi
done
exit $status
