#!/usr/bin/env bash
# The endurance run (not part of `make test`, which runs the same test for 60 s): the client
# under wine for an hour against the test server, which changes the lists at random (adds,
# changes, moves and removals, up to 1,000 a second: held while the client is more than a few
# thousand changes behind) and the elements and links of a map, appends chart values and
# changes outages, and drops the connection five minutes after each reload, while five list panes, ten
# property windows, a map editor over that map, two chart panes and the outages pane are open
# (tests/client/windows/soak_test.cpp). Prints the figures (working set at 10, 30 and 60
# minutes, changes applied, reconnects, the final comparison of every mirror with the
# server's list, of the editor with the map, of each chart's right edge with the newest value
# and of the outages pane with the server's outages) and passes when the test passes
# and the log holds no "ERROR:" line. The whole log is kept in build/soak-DATE.log.
#
#   scripts/soak.sh
#
# Environment: SOAK_SECONDS (3600), SOAK_DROP_SECONDS (300), SOAK_RATE (1000), SOAK_SEED (1:
# the server's changes repeat with the same seed), SOAK_WARMUP_SECONDS (600: the working set is
# judged after it), SOAK_CPUS (the cores for taskset, default all), SOAK_WINE_BUILD (the winelib
# build folder, default build/wine), WINEPREFIX (default build/wineprefix), JOBS.
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
wine_build=${SOAK_WINE_BUILD:-$build/wine}
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
jobs=${JOBS:-$(nproc)}
cpus=${SOAK_CPUS:-0-$(($(nproc) - 1))}

"$here/scripts/setup.sh"
"$here/scripts/configure.sh" "$wine_build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/winelib-toolchain.cmake" \
  -DZELK_WINEPREFIX="$WINEPREFIX"
cmake --build "$wine_build" -j "$jobs" --target client_windows_suite >/dev/null
# The test server without sanitizers, as the benchmarks use it.
cmake -S "$here/tests/peer" -B "$build/peer-run" -DPEER_SANITIZE=OFF >/dev/null
cmake --build "$build/peer-run" -j "$jobs" --target zelk-peer >/dev/null
program="$wine_build/tests/client/client_windows_suite.exe.so"
[ -f "$program" ] || { echo "soak: $program was not built" >&2; exit 1; }

log="$build/soak-$(date +%Y%m%d-%H%M%S).log"
echo "soak: log in $log"
set +e
ZELK_PEER="$build/peer-run/zelk-peer" ZELK_SEEDS="$here/tests/peer/seeds" ZELK_SOURCE_DIR="$here" \
  ZELK_BINARY_DIR="$wine_build/tests/client" ZELK_TEST_PROGRAM=client_windows_suite \
  ZELK_SOAK_SECONDS=${SOAK_SECONDS:-3600} ZELK_SOAK_DROP_SECONDS=${SOAK_DROP_SECONDS:-300} \
  ZELK_SOAK_RATE=${SOAK_RATE:-1000} ZELK_SOAK_SEED=${SOAK_SEED:-1} \
  ZELK_SOAK_WARMUP_SECONDS=${SOAK_WARMUP_SECONDS:-600} XSLOTS=1 \
  "$here/scripts/with-display.sh" taskset -c "$cpus" wine "$program" --zelk_file=soak_test.cpp >"$log" 2>&1 &
runner=$!
tail -n +1 -F --pid=$runner "$log" 2>/dev/null | grep --line-buffered '^soak:'
wait $runner
rc=$?
set -e
errors=$(grep -c 'ERROR:' "$log" || true)
echo "soak: lines with \"ERROR\" and a colon in the log: $errors"
grep -E '^\[  (FAILED|PASSED) ' "$log" || true
if [ "$rc" = 0 ] && [ "$errors" = 0 ]; then
  echo "soak: passed"
else
  echo "soak: FAILED (exit $rc; see $log)"
  exit 1
fi
