#!/usr/bin/env bash
# Proves a prefix of scripts/windows-libs.sh with tests/windows/libs_probe.c:
#
#   libs_probe.sh --static PREFIX OUT   links the probe statically with every library into OUT and
#                                       checks it: its PE imports name only Windows' own DLLs, and
#                                       its strings no folder of this machine
#   libs_probe.sh --run PREFIX OUT      that, then runs it under Wine (a Wine prefix of its own,
#                                       WINEPREFIX or OUT/../wineprefix, and a private Xvfb) with
#                                       a fonts.conf naming the Windows Fonts folder
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")/../.." && pwd)
mode=$1 prefix=$2 out=$3
host=x86_64-w64-mingw32
mkdir -p "$out"
out=$(cd "$out" && pwd)

modules=(cairo cairo-win32 cairo-ft cairo-png cairo-pdf cairo-ps cairo-svg fontconfig freetype2
  gdk-pixbuf-2.0 gio-2.0 gobject-2.0 glib-2.0 expat libpng zlib libjpeg qrcodegen)
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR
read -ra flags < <(pkg-config --static --cflags --libs "${modules[@]}")
cp "$here/tests/windows/libs_probe.c" "$out/probe.c"
# -static: libgcc and winpthread too, so that the program needs no DLL of MinGW's. -s: the
# debug information of Debian's MinGW runtime names the folders it was built in (/build,
# /usr/x86_64-w64-mingw32/include).
(cd "$out" && $host-gcc-posix -std=gnu11 -O2 -Wall -Werror probe.c "${flags[@]}" -static -s -o probe.exe)

# Imports: Windows' own DLLs only. Strings: no folder of this machine (build, cache, checkout,
# home), no Linux system path.
echo "libs_probe: imports" $($host-objdump -p "$out/probe.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
python3 "$here/tests/windows/package_check.py" --start probe.exe \
  --folders "${BUILD:-$here/build}:${XDG_CACHE_HOME:-$HOME/.cache}:$here:$HOME:$prefix" "$out/probe.exe"
echo "libs_probe: probe.exe ($(stat -c %s "$out/probe.exe") bytes) links, imports only Windows' own DLLs and names no folder of this machine"
[ "$mode" = --run ] || exit 0

# The pictures gdk-pixbuf reads (ImageMagick writes them), and fonts.conf beside the program.
(cd "$out" && for f in png jpg gif bmp; do convert -size 4x3 xc:red "in.$f"; done && convert -size 16x16 xc:red in.ico)
mkdir -p "$out/fonts"
cat >"$out/fonts/fonts.conf" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>WINDOWSFONTDIR</dir>
  <cachedir>LOCAL_APPDATA_FONTCONFIG_CACHE</cachedir>
</fontconfig>
EOF
rm -f "$out"/probe.png "$out"/probe.pdf "$out"/probe.ps "$out"/probe.svg

export WINEPREFIX=${WINEPREFIX:-$(dirname "$out")/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
xfd=$(mktemp)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$xfd" >/dev/null 2>&1 &
xvfb=$!
trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -f "$xfd"' EXIT
for _ in $(seq 100); do [ -s "$xfd" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$xfd")
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "libs_probe: creating the Wine prefix $WINEPREFIX"
  "$here/scripts/fixed-layout.sh" wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
# The "Windows" system's fonts: DejaVu Sans in its Fonts folder.
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
(cd "$out" && "$here/scripts/fixed-layout.sh" wine probe.exe) | tr -d '\r' | tee "$out/probe.txt"
grep -q '^probe: all passed$' "$out/probe.txt"
grep -qiE '^fontconfig: DejaVu Sans is C:[/\\]windows[/\\]fonts[/\\]DejaVuSans.ttf$' "$out/probe.txt" ||
  { echo "libs_probe: fontconfig did not take DejaVu Sans from the Windows Fonts folder"; exit 1; }
for f in probe.png probe.pdf probe.ps probe.svg; do
  [ -s "$out/$f" ] || { echo "libs_probe: $f is missing"; exit 1; }
done
identify "$out/probe.png" | grep -q 'PNG 120x60' || { echo "libs_probe: probe.png is no 120x60 PNG"; exit 1; }
grep -q '^%PDF-' "$out/probe.pdf" || { echo "libs_probe: probe.pdf is no PDF"; exit 1; }
echo "libs_probe: probe.exe ran under Wine and passed"
