#!/usr/bin/env bash
# Makes the README's picture of the main window from a real run: builds the product and the
# test server, starts the test server with its demo seed and zelk.exe on a private Xvfb
# (a program directory of its own, so no layout store of earlier runs plays in), waits
# until the client has logged in and opened the login panel's dashboard, sizes the window,
# takes its picture with ImageMagick's import and closes the client.
#
#   scripts/screenshot.sh [output.png]      (default: docs/main-window.png)
#
# ZELK_PROGRAM (a built zelk.exe.so) and ZELK_PEER (a built zelk-peer) skip the builds.
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
out=${1:-$here/docs/main-window.png}
"$here/scripts/setup.sh"
program=${ZELK_PROGRAM:-$build/wine/client/zelk.exe.so}
peer=${ZELK_PEER:-$build/peer-run/zelk-peer}
if [ -z "${ZELK_PROGRAM:-}" ]; then
  "$here/scripts/configure.sh" "$build/wine" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/winelib-toolchain.cmake"
  cmake --build "$build/wine" -j "${JOBS:-$(nproc)}" --target zelk >/dev/null
fi
if [ -z "${ZELK_PEER:-}" ]; then
  "$here/scripts/build-peer.sh" "$build/peer-run" "${JOBS:-$(nproc)}"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  WINEPREFIX=${WINEPREFIX:-$build/wineprefix} wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"

Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
# The resource database of a desktop session (see scripts/with-display.sh).
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf '*customization:\t-color\n')"

"$peer" --port 0 --seed-file "$here/tests/peer/seeds/demo.seed" --quiet >"$work/peer" &
pids+=($!)
for _ in $(seq 100); do grep -q '^listening on' "$work/peer" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/peer")
[ -n "$port" ] || { echo "screenshot: the test server did not start" >&2; exit 1; }

mkdir "$work/program"
cp "$program" "$work/program/"
"$here/scripts/fixed-layout.sh" wine "$work/program/zelk.exe.so" --connect "127.0.0.1:$port" admin '' >"$work/log" 2>&1 &
pids+=($!)
for _ in $(seq 1200); do grep -q "MainWindow: connected to" "$work/log" && break; sleep 0.1; done
grep -q "MainWindow: connected to" "$work/log" || { echo "screenshot: the client did not connect" >&2; tail -20 "$work/log" >&2; exit 1; }
window=$(xdotool search --name "^admin@127.0.0.1 - The Zelk" | head -n1)
xdotool windowsize "$window" 1120 760
# Clear of the notification area that Wine shows at the top left without a desktop.
xdotool windowmove "$window" 60 80
# The dashboard lays itself out and paints after the resize; the picture is taken once two
# pictures a second apart are the same (a busy machine paints slowly).
mkdir -p "$(dirname "$out")"
last=
for _ in $(seq 60); do
  sleep 1
  import -window "$window" "$work/shot.png"
  sum=$(convert "$work/shot.png" rgb:- | sha256sum)
  [ "$sum" = "$last" ] && break
  last=$sum
done
cp "$work/shot.png" "$out"
echo "screenshot: $out ($(identify -format '%wx%h' "$out"))"
