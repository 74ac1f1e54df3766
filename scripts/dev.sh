#!/usr/bin/env bash
# Developer builds that stay out of each other's way:
#   scripts/dev.sh NAME native [ctest args]   clang + sanitizers in build/NAME-native
#   scripts/dev.sh NAME wine [ctest args]     winelib in build/NAME-wine, own Wine prefix
#                                             build/NAME-prefix, private Xvfb
#   scripts/dev.sh NAME bench [benchmark args] optimised native build in build/NAME-bench
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")/.." && pwd)
name=$1 kind=$2
shift 2
b="$here/build/$name-$kind"
jobs=${JOBS:-4}
# The build uses ccache where installed (cmake/zelk_ccache.cmake) and ninja.
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
case "$kind" in
  native)
    cmake -S "$here" -B "$b" "${gen[@]}" -DZELK_NATIVE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build "$b" -j "$jobs" 2>&1 | grep -E "error|warning|Error" || true
    cmake --build "$b" -j "$jobs" >/dev/null
    cd "$b" && ctest --output-on-failure "$@"
    ;;
  wine)
    export WINEPREFIX="$here/build/$name-prefix"
    "$here/scripts/setup.sh"
    cmake -S "$here" -B "$b" "${gen[@]}" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/winelib-toolchain.cmake" -DZELK_WINEPREFIX="$WINEPREFIX" >/dev/null
    cmake --build "$b" -j "$jobs" 2>&1 | grep -E "error|warning|Error" || true
    cmake --build "$b" -j "$jobs" >/dev/null
    cd "$b" && "$here/scripts/with-display.sh" ctest --output-on-failure "$@"
    ;;
  bench)
    cmake -S "$here" -B "$b" -DZELK_NATIVE=ON -DZELK_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build "$b" -j "$jobs" >/dev/null
    for x in "$b"/bench/bench_*; do [ -x "$x" ] && { echo "== $(basename "$x")"; "$x" "$@"; }; done
    ;;
  *) echo "usage: $0 NAME native|wine|bench [args]" >&2; exit 2 ;;
esac
