#!/usr/bin/env bash
# Builds the test server (tests/peer) as a native program of its own, without sanitizers, for
# make run, make bench and the README's picture: Ninja, through the compiler cache (so that a
# new folder builds from what an earlier build compiled); a folder that another generator made
# is made again.
#
#   build-peer.sh BUILD_FOLDER [JOBS]      (the program: BUILD_FOLDER/zelk-peer)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
jobs=${2:-$(nproc)}
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
cmake -S "$here/tests/peer" -B "$dir" -G Ninja -DPEER_SANITIZE=OFF >/dev/null
cmake --build "$dir" -j "$jobs" --target zelk-peer >/dev/null
