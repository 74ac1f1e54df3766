#!/usr/bin/env bash
# Builds the native configuration without sanitizers and prints every benchmark's figures.
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
"$here/scripts/setup.sh"
cmake -S "$here" -B "$build/bench" -DZELK_NATIVE=ON -DZELK_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/bench" -j "${JOBS:-$(nproc)}"
# The benchmarks that start the test server take the optimised one of this build.
for b in "$build"/bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  ZELK_PEER="$build/bench/tests/peer/zelk-peer" ZELK_SEEDS="$here/tests/peer/seeds" "$b" "$@"
done
# The map's automatic layout beside Graphviz's sfdp on the same graphs of 1,000 and 5,000
# nodes: times, the longest slice, crossings and overlapping boxes (bench/layout_compare.py).
echo "== layout_compare"
python3 "$here/bench/layout_compare.py" "$build/bench/bench/bench_layout" 1000 5000 || echo "layout_compare: a goal is not met"
# The client's start-up under wine as a whole process (bench/startup_bench.py), the winelib
# program's beside the Windows program's (its package, `make windows`): the programs and the
# test server are built, the runs take the cores 0 and 1.
"$here/scripts/configure.sh" "$build/wine" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/winelib-toolchain.cmake"
cmake --build "$build/wine" -j "${JOBS:-$(nproc)}" --target zelk bench_devices_pane bench_whole_path bench_outages_pane bench_chart bench_map_paint >/dev/null
"$here/scripts/windows.sh" >/dev/null
"$here/scripts/build-peer.sh" "$build/peer-run" "${JOBS:-$(nproc)}"
echo "== startup_bench"
WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" "$here/scripts/with-display.sh" taskset -c 0-1 python3 \
  "$here/bench/startup_bench.py" "$build/peer-run/zelk-peer" "$here/tests/peer/seeds/demo.seed" 10 \
  "$build/wine/client/zelk.exe.so" "$(ls "$build"/dist/zelk-*-win64.zip)"
# The Devices pane over 10,000 devices under wine (bench/devices_pane_bench.cpp), against the
# optimised test server.
# The window benchmarks are test programs: they read the test run's environment.
export ZELK_SOURCE_DIR="$here" ZELK_SEEDS="$here/tests/peer/seeds" ZELK_BINARY_DIR="$build/wine/bench"
echo "== devices_pane_bench"
ZELK_TEST_PROGRAM=bench_devices_pane ZELK_PEER="$build/peer-run/zelk-peer" ZELK_BENCH_DEVICES=10000 WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" \
  "$here/scripts/with-display.sh" taskset -c 0-1 wine "$build/wine/bench/bench_devices_pane.exe.so" |
  sed -n '/^Devices pane/,/repaint of the open/p'
# The whole path over a million devices and their services under wine
# (bench/whole_path_bench.cpp): login, mirrors, the Devices pane by name, pushed changes,
# re-sort, scroll and bytes per object; medians of three runs.
echo "== whole_path_bench"
ZELK_TEST_PROGRAM=bench_whole_path ZELK_PEER="$build/peer-run/zelk-peer" WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" \
  "$here/scripts/with-display.sh" taskset -c 0-1 wine "$build/wine/bench/bench_whole_path.exe.so" |
  sed -n '/^Whole path/,/^one scroll step:/p'
# The outages pane over a million outages under wine (bench/outages_pane_bench.cpp): first
# rows, the whole table, a scroll step and 10,000 pushed outages, beside a table of 10,000.
echo "== outages_pane_bench"
ZELK_TEST_PROGRAM=bench_outages_pane ZELK_PEER="$build/peer-run/zelk-peer" ZELK_BENCH_OUTAGES=1000000 WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" \
  "$here/scripts/with-display.sh" taskset -c 0-1 wine "$build/wine/bench/bench_outages_pane.exe.so" |
  sed -n '/^Outages pane/,/per pushed outage/p'
# Charts of a year of 30 s samples (1,000,000) and of ten lines under wine
# (bench/chart_bench.cpp): first paint from the pane's opening, repaints and a scroll step.
echo "== chart_bench"
ZELK_TEST_PROGRAM=bench_chart ZELK_PEER="$build/peer-run/zelk-peer" WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" \
  "$here/scripts/with-display.sh" taskset -c 0-1 wine "$build/wine/bench/bench_chart.exe.so" |
  sed -n '/^Chart of one/,/^\[/p' | grep -v '^\['
# Paints of generated maps of 100, 1,000 and 5,000 elements with their links under wine
# (bench/map_paint_bench.cpp): a view at 100 % and the whole map fitted.
echo "== map_paint_bench"
ZELK_TEST_PROGRAM=bench_map_paint WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" \
  "$here/scripts/with-display.sh" taskset -c 0-1 wine "$build/wine/bench/bench_map_paint.exe.so" |
  sed -n '/^Map paint/,/^  whole map/p'
# One frame of a drag of 50 selected elements on maps of 500 and 5,000 elements under wine
# (bench/map_drag_bench.cpp); goal: under 16 ms at 5,000.
cmake --build "$build/wine" -j "${JOBS:-$(nproc)}" --target bench_map_drag >/dev/null
echo "== map_drag_bench"
for n in 500 5000; do
  ZELK_TEST_PROGRAM=bench_map_drag ZELK_PEER="$build/peer-run/zelk-peer" ZELK_BENCH_ELEMENTS=$n WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" \
    "$here/scripts/with-display.sh" taskset -c 0-1 wine "$build/wine/bench/bench_map_drag.exe.so" | grep '^map drag'
done
