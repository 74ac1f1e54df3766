#!/usr/bin/env bash
# Builds both configurations and runs every test; ctest's summary is the last line.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
jobs=${JOBS:-$(nproc)}
"$here/scripts/setup.sh"

cmake -S "$here" -B "$build/native" -DZELK_NATIVE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/native" -j "$jobs"
cmake -S "$here" -B "$build/wine" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/winelib-toolchain.cmake" >/dev/null
cmake --build "$build/wine" -j "$jobs"

# One ctest run over both configurations, so one summary covers everything. A program that
# fails or overruns its time is run once more before it counts as failed: window tests under
# wine on a loaded machine depend on the X server and Wine's own processes keeping pace (an X
# selection change missed, a process stalled in the system's start-up). A fault that shows
# twice fails the run; one that shows once stays in the log above the summary.
cat > "$build/CTestTestfile.cmake" <<EOT
subdirs("native")
subdirs("wine")
EOT
cd "$build"
exec "$here/scripts/with-display.sh" ctest -j "$jobs" --output-on-failure --timeout 300 --repeat until-pass:2 "$@"
