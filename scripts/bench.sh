#!/usr/bin/env bash
# Builds the native configuration without sanitizers and prints every benchmark's figures.
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
"$here/scripts/setup.sh"
cmake -S "$here" -B "$build/bench" -DZELK_NATIVE=ON -DZELK_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/bench" -j "${JOBS:-$(nproc)}"
for b in "$build"/bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
