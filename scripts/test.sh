#!/usr/bin/env bash
# Builds both configurations and runs every test in one ctest run; ctest's summary closes the
# output, followed by the window tests that needed a second try, if any.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
jobs=${JOBS:-$(nproc)}
export LC_ALL=C.UTF-8 JOBS=$jobs
"$here/scripts/setup.sh"

SECONDS=0
cmake -S "$here" -B "$build/native" -DZELK_NATIVE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/native" -j "$jobs"
native_s=$SECONDS
cmake -S "$here" -B "$build/wine" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/winelib-toolchain.cmake" >/dev/null
cmake --build "$build/wine" -j "$jobs"
echo "test: native build ${native_s} s, product build $((SECONDS - native_s)) s"

# One ctest run over both configurations, so one summary covers everything. Window tests run
# on X slots of their own and may take a second try (scripts/wine-test.sh); no other test is
# repeated.
cat > "$build/CTestTestfile.cmake" <<EOT
subdirs("native")
subdirs("wine")
EOT
cd "$build"
retried="$build/retried.txt"
rm -f "$retried"
rc=0
SECONDS=0
# The tests wait on windows, the test server and timers more than they compute (the cores
# stay about half idle when as many run as there are cores): twice as many run at once,
# each window test on an X slot of its own.
tjobs=${TEST_JOBS:-$((jobs * 2))}
XSLOTS=$tjobs ZELK_RETRIED_OUT="$retried" "$here/scripts/with-display.sh" ctest -j "$tjobs" --output-on-failure --timeout 300 "$@" || rc=$?
echo "test: tests ${SECONDS} s"
if [ -s "$retried" ]; then
  echo "Window tests tried twice:"
  sort "$retried" | sed 's/^/  /'
fi
exit $rc
