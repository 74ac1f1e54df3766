#!/usr/bin/env bash
# Configures a build folder of this checkout with Ninja (the build of make test, make run and
# make bench); a folder that another generator configured is made again.
#
#   configure.sh BUILD_FOLDER [cmake arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
