#!/usr/bin/env bash
# Builds the product and starts the client under wine: the test server (tests/peer) starts
# with its demo seed on a free port of 127.0.0.1, and zelk.exe opens its main window on the
# X display (a private Xvfb when DISPLAY is not set) logged in to it with "--connect"; the
# console shows the program's log. Closing the main window, or Ctrl-C, ends both.
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
jobs=${JOBS:-$(nproc)}
# The packages first; then the three things the first run waits on go side by side: the Wine
# prefix (a minute or more when it is new: Wine sets up its whole system folder), the client and
# the test server (both mostly from the compiler cache).
ZELK_SETUP_PREFIX=0 "$here/scripts/setup.sh"
prefixlog=$(mktemp)
"$here/scripts/setup.sh" >"$prefixlog" 2>&1 &
prefix=$!
peerlog=$(mktemp)
# The test server is a native program of its own build.
"$here/scripts/build-peer.sh" "$build/peer-run" "$jobs" >"$peerlog" 2>&1 &
peerbuild=$!
# A folder configured before is configured again by the build itself when a CMake file changed.
if [ ! -f "$build/wine/build.ninja" ]; then
  "$here/scripts/configure.sh" "$build/wine" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/winelib-toolchain.cmake"
fi
cmake --build "$build/wine" -j "$jobs" --target zelk
program="$build/wine/client/zelk.exe.so"
if [ ! -f "$program" ]; then
  echo "run: the client program was not built"
  exit 1
fi
if ! wait $peerbuild; then
  cat "$peerlog"
  echo "run: the test server was not built"
  exit 1
fi
if ! wait $prefix; then
  cat "$prefixlog"
  echo "run: the Wine prefix was not made"
  exit 1
fi
cat "$prefixlog"
rm -f "$prefixlog" "$peerlog"
out=$(mktemp)
"$build/peer-run/zelk-peer" --port 0 --seed-file "$here/tests/peer/seeds/demo.seed" --quiet >"$out" &
peer=$!
trap 'kill $peer 2>/dev/null || true; rm -f "$out"' EXIT
for _ in $(seq 100); do grep -q '^listening on' "$out" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")
if [ -z "$port" ]; then
  echo "run: the test server did not start"
  exit 1
fi
echo "run: test server on 127.0.0.1:$port (demo seed)"
# An empty argument is the empty password (the program sees it as "" on its command line).
"$here/scripts/with-display.sh" wine "$program" --connect "127.0.0.1:$port" admin '' "$@"
