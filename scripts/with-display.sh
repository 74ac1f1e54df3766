#!/usr/bin/env bash
# Runs a command with X displays and Wine prefixes for the tests; stops what it started.
#
#   with-display.sh COMMAND...
#
# - The shared display and prefix: DISPLAY (a private Xvfb when none is set) and the build's
#   WINEPREFIX, for every wine program that needs a display but not the input focus.
# - X slots for window tests: XSLOTS (default: JOBS, else the number of processors) pairs of a
#   private Xvfb and a Wine prefix of their own (a copy of the build's prefix, with its own
#   wineserver), so window tests run side by side without sharing a foreground window, the input
#   focus or the clipboard. scripts/wine-test.sh picks the slot that ctest hands a test.
#   When COMMAND is ctest, the slots are offered to it as the resource "xslot".
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
export LC_ALL=C.UTF-8
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree=d;mshtml=d"
slots=${XSLOTS:-${JOBS:-$(nproc)}}
[ "$slots" -ge 1 ] 2>/dev/null || slots=1

xpids=()
keepers=()
prefixes=()
slotdir=$(mktemp -d)

# Every wine program started below (the keepers, the tests, make run's client) starts through
# scripts/fixed-layout.sh, which says why.
if realwine=$(command -v wine); then
  mkdir -p "$slotdir/bin"
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/scripts/fixed-layout.sh" "$realwine" >"$slotdir/bin/wine"
  chmod +x "$slotdir/bin/wine"
  export PATH="$slotdir/bin:$PATH"
  setarch "$(uname -m)" -R true 2>/dev/null ||
    echo "with-display: this system refuses a fixed address layout (setarch -R): now and then Wine will end a program before its main" >&2
fi


# Starts an Xvfb on a free display number; sets xdisplay to ":N".
start_xvfb() {
  local dfile
  dfile=$(mktemp)
  # -noreset: by default the server resets when its last client leaves, and a reset clears the
  # root window's properties, so the resource database loaded below would be gone before the
  # first program connects.
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset 5>"$dfile" 2>/dev/null &
  xpids+=($!)
  for _ in $(seq 100); do [ -s "$dfile" ] && break; sleep 0.1; done
  xdisplay=":$(head -n1 "$dfile")"
  rm -f "$dfile"
  # A desktop session loads a resource database into the display (Debian's x11-common loads
  # this very line). Without one, Xlib reads ~/.Xdefaults again on every XGetDefault, and
  # Wine asks for the Xft defaults on every font selection (each selection of a bitmap into a
  # memory DC selects its font again: a DrawIconEx costs a few): thousands of file reads per
  # program, a second of start-up under load and milliseconds of each table paint with icons,
  # that no operator's display costs.
  DISPLAY=$xdisplay xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf '*customization:\t-color\n')"
}

# Wine's own processes (its server, services and desktop) start with the first program that
# needs them and inherit that program's output: ctest would wait for them, as for a program
# that never ends, until the last wine program of the run is done. One idle program per prefix
# keeps them for the whole run, started here with its output in a log of the prefix's Wine
# (what the server and those processes say, which scripts/wine-test.sh shows beside a failed
# program's output) and its input a pipe from a sleep that the clean-up ends (a pipe that no
# other process inherits, unlike a named pipe opened in this shell); the tests start only
# once those processes stand.
#   start_keeper DISPLAY WINEPREFIX LOG
start_keeper() {
  local pidfile
  pidfile=$(mktemp)
  sh -c 'echo $$ >"$1"; exec sleep infinity' sh "$pidfile" |
    DISPLAY=$1 WINEPREFIX=$2 wine cmd.exe >>"$3" 2>&1 &
  keepers+=($!)
  for _ in $(seq 50); do [ -s "$pidfile" ] && break; sleep 0.1; done
  sleepers+=("$(cat "$pidfile")")
  rm -f "$pidfile"
  DISPLAY=$1 WINEPREFIX=$2 wine cmd.exe /c exit </dev/null >>"$3" 2>&1 &
  starting+=($!)
  prefixes+=("$2")
}
sleepers=()
starting=()

# A slot's prefix belongs to one run at a time: two runs side by side (several copies of a test
# started at once, each with its own display) sharing a prefix would share its Wine server, and
# with it one Wine desktop, one foreground window and one keyboard focus, so that keys pressed on
# one display reach the program of another. Each run claims the first of "$WINEPREFIX-x0",
# "-x1", ... whose lock no other run holds, and holds the lock until it ends.
#   claim_prefix: sets claimed to the prefix's path; k is the next number to try.
claim_prefix() {
  local lock fd
  while :; do
    lock="$WINEPREFIX-x$k.lock"
    k=$((k + 1))
    exec {fd}>"$lock"
    if flock -n "$fd"; then
      claimed="$WINEPREFIX-x$((k - 1))"
      return
    fi
    exec {fd}>&-
  done
}

cleanup() {
  # A keeper ends at the end of its input; each wineserver then leaves by itself when idle.
  for p in "${sleepers[@]}"; do kill "$p" 2>/dev/null; done
  for k in "${keepers[@]}"; do
    for _ in $(seq 100); do kill -0 "$k" 2>/dev/null || break; sleep 0.1; done
    kill "$k" 2>/dev/null
  done
  for p in "${prefixes[@]}"; do WINEPREFIX=$p wineserver -w >/dev/null 2>&1 || true; done
  for x in "${xpids[@]}"; do kill "$x" 2>/dev/null; done
  rm -rf "$slotdir"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  start_xvfb
  export DISPLAY=$xdisplay
fi

havewine=0
command -v wine >/dev/null 2>&1 && [ -f "$WINEPREFIX/system.reg" ] && havewine=1

if [ $havewine = 1 ] && [ "${1:-}" = ctest ]; then
  # The slots' prefixes are copies of the build's prefix, made again when it changed (or
  # when what a copy adds changed: slotversion).
  wineserver -w >/dev/null 2>&1 || true
  slotversion=3
  resources="{\"version\":{\"major\":1,\"minor\":0},\"local\":[{\"xslot\":["
  k=0
  for ((i = 0; i < slots; i++)); do
    claim_prefix
    p=$claimed
    if [ ! -f "$p/system.reg" ] || [ "$WINEPREFIX/.zelk-config" -nt "$p/.zelk-copied" ] ||
      [ "$(cat "$p/.zelk-copied" 2>/dev/null)" != "$slotversion" ]; then
      # The system folder (700 MB of Wine's libraries, never written by the tests) is shared
      # through hard links; the registry and the user's folders are copies of their own.
      rm -rf "$p"
      mkdir -p "$p/drive_c"
      cp -al "$WINEPREFIX/drive_c/windows" "$p/drive_c/windows"
      for e in "$WINEPREFIX"/* "$WINEPREFIX"/.[!.]* "$WINEPREFIX"/drive_c/*; do
        [ -e "$e" ] || [ -L "$e" ] || continue
        case "$e" in */drive_c | */drive_c/windows) continue ;; esac
        cp -a "$e" "$p/${e#"$WINEPREFIX"/}"
      done
      # A slot's display has no window manager, and Wine would wait up to 2 s for one to
      # withdraw each top-level window it hides or destroys: the test programs' windows are
      # Wine's own to manage. The program itself keeps managed windows, as on an operator's
      # desktop (its journeys find and raise them through the window manager's properties).
      printf '\n[Software\\\\Wine\\\\X11 Driver] 0\n"Managed"="N"\n' >>"$p/user.reg"
      printf '\n[Software\\\\Wine\\\\AppDefaults\\\\zelk.exe\\\\X11 Driver] 0\n"Managed"="Y"\n' >>"$p/user.reg"
      echo "$slotversion" >"$p/.zelk-copied"
    fi
    start_xvfb
    printf 'DISPLAY=%s\nWINEPREFIX=%s\nZELK_WINE_LOG=%s\n' "$xdisplay" "$p" "$slotdir/$i.wine.log" >"$slotdir/$i.env"
    start_keeper "$xdisplay" "$p" "$slotdir/$i.wine.log"
    [ $i -gt 0 ] && resources+=","
    resources+="{\"id\":\"$i\",\"slots\":1}"
  done
  resources+="]}]}"
  echo "$resources" >"$slotdir/resources.json"
  export ZELK_XSLOTS="$slotdir"
  shift
  set -- ctest --resource-spec-file "$slotdir/resources.json" "$@"
fi
if [ $havewine = 1 ]; then
  export ZELK_WINE_LOG="$slotdir/wine.log"
  start_keeper "$DISPLAY" "$WINEPREFIX" "$ZELK_WINE_LOG"
fi
# Every prefix starts at once; the command starts when all stand.
for p in "${starting[@]}"; do wait "$p"; done
"$@"
