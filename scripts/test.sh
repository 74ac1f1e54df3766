#!/usr/bin/env bash
# Builds the three configurations (native, the winelib program, the Windows program with its
# libraries and package) and runs every test in one ctest run. After ctest's summary it
# prints the time of each phase, the 10 slowest tests, the tests that skipped and the window
# tests that needed a second try (with the output of their first try). A skip that
# tests/skips-allowed.txt does not name fails the run: set-up installs every tool a test needs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
jobs=${JOBS:-$(nproc)}
export LC_ALL=C.UTF-8 JOBS=$jobs
# The packages first. The Wine prefix of the tests (a minute or more when it is new: Wine sets
# up its whole system folder) is made in the background while the programs build, at the
# builds' own priority (Wine's start-up waits have time limits); the tests wait for it.
ZELK_SETUP_PREFIX=0 "$here/scripts/setup.sh"
mkdir -p "$build"
prefix_log="$build/setup-prefix.log"
setsid "$here/scripts/setup.sh" >"$prefix_log" 2>&1 </dev/null &
prefix_pid=$!

# The Windows program (scripts/windows.sh: its libraries, taken from the user's cache or
# cross-built once, then the program, its package and the unit tests of the pure rooms) builds
# in the background at the lowest priority from the start: it takes the time that the native
# and winelib builds leave idle (their configure steps, links and precompiled headers hold up
# the jobs behind them), then that of their tests (which wait on windows, the test server and
# timers), and the whole of the cores after them; its tests run last. Its messages come after
# the native and winelib tests. It runs in a session of its own (setsid), which a run that
# ends early stops whole; where the kernel groups the processes of a session for its scheduler
# (autogroup), that group takes the lowest priority too, as nice alone counts only inside the
# group.
windows_log="$build/windows-build.log"
setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null || true; nice -n 19 "$@" && echo "windows: ready $SECONDS s after the start"' \
  lowest "$here/scripts/windows.sh" --target all >"$windows_log" 2>&1 </dev/null &
windows_pid=$!
trap 'kill -- -$windows_pid -$prefix_pid 2>/dev/null || true' EXIT

SECONDS=0
"$here/scripts/configure.sh" "$build/native" -DZELK_NATIVE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build/native" -j "$jobs"
native_s=$SECONDS
SECONDS=0
"$here/scripts/configure.sh" "$build/wine" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/winelib-toolchain.cmake"
cmake --build "$build/wine" -j "$jobs"
product_s=$SECONDS
prefix_rc=0
wait $prefix_pid || prefix_rc=$?
cat "$prefix_log"
if [ "$prefix_rc" != 0 ]; then
  echo "test: making the Wine prefix failed (exit $prefix_rc; log above)" >&2
  exit 1
fi

# The tests of the three configurations run in two ctest runs, the native and winelib ones
# while the Windows program still builds, then the Windows program's. Window tests run on X
# slots of their own and may take a second try (scripts/wine-test.sh); no other test is
# repeated. Every GoogleTest program writes its results (skips included) as XML.
cd "$build"
# ctest starts the tests that took longest first; on a first run it knows their times from
# the committed table of an earlier run (tests/ctest-costs.txt), so that a long test does not
# start last and hold the end of the run. A test that ctest has no time of counts as the
# shortest of all and would start last whatever it costs: the build's own table takes the
# committed times of the tests it lacks (tests added since its last run).
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ -f "$here/tests/ctest-costs.txt" ]; then
  mkdir -p "$(dirname "$costs")"
  touch "$costs"
  awk 'FNR == 1 { part = FILENAME == ARGV[1] ? 1 : 2; section = 0 }
       /^---$/ { section = 1; next }
       part == 1 && !section && NF == 3 { known[$1] = 1; times[++n] = $0; next }
       part == 1 && section { failed[++f] = $0; next }
       part == 2 && !section && NF == 3 && !($1 in known) { times[++n] = $0 }
       END { for (i = 1; i <= n; i++) print times[i]; print "---"; for (i = 1; i <= f; i++) print failed[i] }' \
    "$costs" "$here/tests/ctest-costs.txt" >"$costs.new"
  mv "$costs.new" "$costs"
fi
retried="$build/retried.txt"
rm -rf "$retried" "$retried.d" "$build"/native/test-results "$build"/wine/test-results "$build"/windows/test-results
mkdir -p "$retried.d"
log="$build/ctest.log"
rm -f "$log"
rc=0
# The tests wait on windows, the test server and timers more than they compute (the cores
# stay about half idle when as many run as there are cores): twice as many run at once,
# each window test on an X slot of its own.
tjobs=${TEST_JOBS:-$((jobs * 2))}
# run_tests FOLDER...: one ctest run over the tests of the given configurations (the build
# folder's CTestTestfile.cmake names them; its Testing folder keeps the times of all).
run_tests() {
  printf 'subdirs("%s")\n' "$@" >"$build/CTestTestfile.cmake"
  XSLOTS=$tjobs ZELK_RETRIED_OUT="$retried" \
    "$here/scripts/with-display.sh" ctest -j "$tjobs" --output-on-failure --timeout 300 "${ctest_args[@]}" 2>&1 | tee -a "$log"
}
ctest_args=("$@")
SECONDS=0
run_tests native wine || rc=1
tests_s=$SECONDS
SECONDS=0
windows_rc=0
wait $windows_pid || windows_rc=$?
trap - EXIT
waited_s=$SECONDS
cat "$windows_log"
SECONDS=0
if [ "$windows_rc" != 0 ]; then
  echo "test: building the Windows program failed (exit $windows_rc; log above, the libraries' in $build/windows-libs/log)" >&2
  rc=1
else
  run_tests windows || rc=1
fi
windows_tests_s=$SECONDS

echo "test: native build ${native_s} s, product build ${product_s} s, native and winelib tests ${tests_s} s," \
  "Windows program ready ${waited_s} s after them, its tests ${windows_tests_s} s"
# Both runs' summaries in one line (and which run did not count, if one did not run).
not_run=""
[ "$windows_rc" = 0 ] || not_run="; the Windows program's tests did not run (its build failed)"
sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$log" |
  awk -v tail="$not_run" '{ failed += $1; all += $2 } END { printf "test: %d of %d tests passed%s\n", all - failed, all, tail }'
echo "The 10 slowest tests:"
# awk reads to the end (head would not): under pipefail, sort's write after an early exit of
# its reader would end it with SIGPIPE, and the run with 141 after every test passed.
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' "$log" | sort -rn |
  awk 'NR <= 10 { printf "  %8.1f s  %s\n", $1, $2 }'
if ! python3 "$here/scripts/test_skips.py" "$here/tests/skips-allowed.txt" "$build"/native/test-results \
  "$build"/wine/test-results "$build"/windows/test-results; then
  rc=1
fi
if [ -s "$retried" ]; then
  echo "Tests tried twice (window tests, and programs that Wine ended before their main):"
  sort "$retried" | sed 's/^/  /'
  for f in "$retried.d"/*.log; do
    [ -f "$f" ] || continue
    echo "---- first try of $(basename "$f" .log) ----"
    cat "$f"
  done
fi
exit $rc
