#!/usr/bin/env bash
# Builds the product and starts the client under wine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
"$here/scripts/setup.sh"
cmake -S "$here" -B "$build/wine" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/winelib-toolchain.cmake" >/dev/null
cmake --build "$build/wine" -j "${JOBS:-$(nproc)}"
program="$build/wine/client/zelk.exe.so"
if [ ! -f "$program" ]; then
  echo "run: the client program is not built yet (only its libraries and tests exist)"
  exit 0
fi
exec "$here/scripts/with-display.sh" wine "$program" "$@"
