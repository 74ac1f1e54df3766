#!/bin/sh
# The compiler launcher of the build (cmake/zelk_ccache.cmake):
#
#   cache_compile.sh CCACHE COMPILER ARGUMENTS...
#
# runs one compile through ccache. A compile that writes a precompiled header (-o <file>.pch)
# then writes <file>.pch.sum, a hash of what the header was made from: the compile's arguments
# and the names of the files it read (its dependency file, -MF), each with the folder of
# CCACHE_BASEDIR left out, and the content of those files. ccache hashes that file in place of
# the precompiled header (CCACHE_PCH_EXTSUM=1), whose own bytes hold absolute paths: so the
# sources compiled against the header in one checkout serve a checkout in any other folder.
# The header itself is made anew in each folder (its compile names the folder, so it misses).
set -e
cache=$1
shift
out=
dep=
prev=
for arg in "$@"; do
  case $prev in
    -o) out=$arg ;;
    -MF) dep=$arg ;;
  esac
  prev=$arg
done
case $out in
  *.pch) ;;
  *) exec "$cache" "$@" ;;
esac
rm -f "$out.sum"
"$cache" "$@"
if [ -z "$dep" ] || [ ! -f "$dep" ]; then
  echo "cache_compile.sh: $out: no dependency file (-MF), so no $out.sum" >&2
  exit 0
fi
base=${CCACHE_BASEDIR%/}
[ -n "$base" ] || base=/nowhere
inputs=$(sed -e 's/\\$//' -e '1s/^[^:]*://' "$dep" | tr -s ' \t' '\n\n' | sed '/^$/d')
{
  printf '%s\n' "$@" "$inputs" | sed "s|$base||g"
  printf '%s\n' "$inputs" | xargs cat
} | sha256sum > "$out.sum.new"
mv "$out.sum.new" "$out.sum"
