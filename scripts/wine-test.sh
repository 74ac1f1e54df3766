#!/usr/bin/env bash
# Runs one test program of the product under wine; ctest's command for every wine test.
#
#   wine-test.sh NAME PROGRAM.exe.so [ARGS...]
#
# A window test drives a real X display: ctest hands it an X slot (resource "xslot", see
# zelk_window_test and scripts/with-display.sh), and it runs with that slot's display and Wine
# prefix.
# Only window tests are tried twice: a window test on a loaded machine now and then misses an X
# event or an X selection change, which says nothing about the program. A second try is
# logged on the test's output and listed with its outcome in $ZELK_RETRIED_OUT, and the first
# try's output is kept in $ZELK_RETRIED_OUT.d/NAME.log; scripts/test.sh prints both after the
# run. Every other test runs once (a second try there would hide a race), unless Wine ended
# its program before the program's main: that program is started once more and listed alike.
set -uo pipefail
name=$1
shift
# The program writes into a file of its own, printed when it ends. Given ctest's pipe
# directly, a process that Wine starts on the program's behalf (a service, the desktop of a
# slot whose Wine server had gone) inherits the pipe and keeps it open after the program
# ended: ctest then waits for the pipe up to the test's time limit, and a test that passed
# counts as timed out.
out=$(mktemp)
# The program creates this file as it reaches its main (tests/test_main.cpp).
started=$(mktemp -u)
export ZELK_STARTED=$started
trap 'cat "$out"; rm -f "$out" "$started"' EXIT
# What the prefix's own Wine processes (its server, desktop and services, whose output is the
# keeper's: scripts/with-display.sh) said while a try ran is shown after a failed try's output.
wine_log_at=0
run() {
  wine_log_at=$(stat -c %s "${ZELK_WINE_LOG:-/dev/null}" 2>/dev/null || echo 0)
  "$@" >>"$out" 2>&1 </dev/null
}
wine_said() {
  [ -n "${ZELK_WINE_LOG:-}" ] && [ -s "$ZELK_WINE_LOG" ] || return 0
  local said
  said=$(tail -c +$((wine_log_at + 1)) "$ZELK_WINE_LOG" 2>/dev/null)
  [ -n "$said" ] && printf 'wine-test: Wine of %s meanwhile:\n%s\n' "${WINEPREFIX:-?}" "$said" >>"$out"
  return 0
}
window=""
export LC_ALL=C.UTF-8
if [ -n "${CTEST_RESOURCE_GROUP_0_XSLOT:-}" ] && [ -n "${ZELK_XSLOTS:-}" ]; then
  window=$name
  id=${CTEST_RESOURCE_GROUP_0_XSLOT#id:}
  id=${id%%,*}
  while IFS='=' read -r key value; do
    export "$key=$value"
  done <"$ZELK_XSLOTS/$id.env"
  # A test that gives the display a work area of its own puts back what was there; one that
  # ended before it could leaves it for the next test on the slot, whose Wine would take it
  # over: every window test starts on a display without desktop panels.
  command -v xprop >/dev/null && xprop -root -remove _NET_WORKAREA >/dev/null 2>&1
fi
if [ -z "$window" ]; then
  # Wine's own errors are shown: under WINEDEBUG=-all a program that Wine ended while it
  # started (exit 1 in a tenth of a second) left no word of why.
  export WINEDEBUG="${WINEDEBUG:--all},err+all"
  run wine "$@"
  rc=$?
  # A program that Wine ended before its main ran no test: it is started once more, and the
  # run lists it with the first start's output as it lists the window tests' second tries.
  # A program that reached its main and failed fails the run.
  if [ $rc != 0 ] && [ ! -e "$started" ]; then
    wine_said
    echo "wine-test: $name: Wine ended the program before its main (exit $rc); started again" >>"$out"
    if [ -n "${ZELK_RETRIED_OUT:-}" ] && [ -d "$ZELK_RETRIED_OUT.d" ]; then
      cp "$out" "$ZELK_RETRIED_OUT.d/$name.log"
    fi
    run wine "$@"
    rc=$?
    if [ -n "${ZELK_RETRIED_OUT:-}" ]; then
      if [ $rc = 0 ]; then what="passed"; else what="failed"; fi
      echo "$name (Wine ended it before its main; $what on a second start)" >>"$ZELK_RETRIED_OUT"
    fi
  fi
  # A program that ends without a word (Wine that did not start it, a signal) still says how.
  if [ $rc != 0 ]; then
    echo "wine-test: $name ended with exit $rc" >>"$out"
    wine_said
  fi
  exit $rc
fi
# The first try ends after ZELK_FIRST_TRY seconds at the latest, so that a hang leaves time
# for the second within ctest's limit.
run timeout -k 10 "${ZELK_FIRST_TRY:-280}" wine "$@"
rc=$?
[ $rc = 0 ] && exit 0
wine_said
echo "wine-test: $window failed (exit $rc); second try" >>"$out"
# The first try's output is kept for the run's report (scripts/test.sh prints it), so that a
# race that a second try hides can still be found.
if [ -n "${ZELK_RETRIED_OUT:-}" ] && [ -d "$ZELK_RETRIED_OUT.d" ]; then
  cp "$out" "$ZELK_RETRIED_OUT.d/$window.log"
fi
# The second try starts the slot's Wine anew: the first may have left the slot's Wine server or
# desktop (which holds the clipboard's side of X and the window manager's state) in a state
# that says nothing about the program, and a second try on it would meet the same state. The
# slot is this test's alone while it runs.
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
run wine "$@"
rc=$?
if [ $rc != 0 ]; then
  wine_said
  echo "wine-test: $window failed again (exit $rc)" >>"$out"
fi
if [ -n "${ZELK_RETRIED_OUT:-}" ]; then
  if [ $rc = 0 ]; then echo "$window (passed on the second try)"; else echo "$window (failed twice)"; fi >>"$ZELK_RETRIED_OUT"
fi
exit $rc
