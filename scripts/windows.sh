#!/usr/bin/env bash
# Builds the Windows program and its package (`make windows`): the libraries cross-built from
# Debian's sources (scripts/windows-libs.sh, kept in the user's cache), the program with
# MinGW-w64 in $BUILD/windows, and build/dist/zelk-<version>-win64.zip.
#
#   windows.sh [cmake --build arguments...]   (default: the package; `make test` builds all)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
jobs=${JOBS:-$(nproc)}
export LC_ALL=C.UTF-8 JOBS=$jobs
ZELK_SETUP_PREFIX=0 "$here/scripts/setup.sh"
libs=$("$here/scripts/windows-libs.sh" | tail -n 1)
"$here/scripts/configure.sh" "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-toolchain.cmake" \
  -DZELK_WINDOWS_LIBS="$libs"
if [ $# -eq 0 ]; then
  set -- --target zelk_package
fi
cmake --build "$build/windows" -j "$jobs" "$@"
[ -n "$(ls "$build"/dist/zelk-*-win64.zip 2>/dev/null)" ] && echo "windows: $(ls "$build"/dist/zelk-*-win64.zip)"
exit 0
