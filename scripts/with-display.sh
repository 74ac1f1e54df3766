#!/usr/bin/env bash
# Runs a command with an X display (a private Xvfb when none is set) and the build's
# Wine prefix; stops what it started.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree=d;mshtml=d"
xpid=""
cleanup() {
  # wine processes of the run have ended; the wineserver leaves by itself when idle
  wineserver -w >/dev/null 2>&1 || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
}
if [ -z "${DISPLAY:-}" ]; then
  dfile=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$dfile" 2>/dev/null &
  xpid=$!
  for _ in $(seq 100); do [ -s "$dfile" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$dfile")"
  rm -f "$dfile"
fi
trap cleanup EXIT
"$@"
