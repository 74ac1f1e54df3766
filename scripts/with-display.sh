#!/usr/bin/env bash
# Runs a command with an X display (a private Xvfb when none is set) and the build's
# Wine prefix; stops what it started.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree=d;mshtml=d"
xpid=""
keeper=""
cleanup() {
  # The keeper ends at the end of its input; the wineserver then leaves by itself when idle.
  if [ -n "$keeper" ]; then
    exec 7>&-
    for _ in $(seq 100); do kill -0 "$keeper" 2>/dev/null || break; sleep 0.1; done
    kill "$keeper" 2>/dev/null
  fi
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
# Wine's own processes (its server, services and desktop) start with the first program that
# needs them and inherit that program's output: ctest would wait for them, as for a program
# that never ends, until the last wine program of the run is done. One idle program keeps
# them for the whole run, started here with its output elsewhere.
if command -v wine >/dev/null 2>&1; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  wine cmd.exe <"$fifo" >/dev/null 2>&1 &
  keeper=$!
  exec 7>"$fifo"
  rm -f "$fifo"
  # and the tests start only once those processes stand
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
fi
"$@" 7>&-
