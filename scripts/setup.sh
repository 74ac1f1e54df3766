#!/usr/bin/env bash
# Installs what a fresh machine lacks, checks that every command the build and the tests call
# is there, and creates and configures the Wine prefix of the build folder.
# Idempotent: the second run only checks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
# The scripts rely on a UTF-8 locale (Wine maps Unix file names through it); C.UTF-8 is on
# every Debian system, whatever the caller's environment says.
export LC_ALL=C.UTF-8

packages=(
  wine wine64 wine64-tools libwine-dev fonts-wine xvfb
  g++ clang libclang-rt-14-dev cmake make ninja-build ccache
  libcairo2-dev libfontconfig-dev libgdk-pixbuf-2.0-dev librsvg2-dev libexpat1-dev zlib1g-dev libqrcodegen-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev fonts-dejavu-core fonts-dejavu-extra fontconfig
  x11-apps x11-utils x11-xkb-utils imagemagick xdotool xclip librsvg2-bin file
  tango-icon-theme breeze-icon-theme adwaita-icon-theme
  python3 gzip tar xz-utils libxml2-utils zbar-tools ieee-data python3-cryptography-vectors python3-pyte
  ghostscript poppler-utils libgdk-pixbuf2.0-bin
  pulseaudio pulseaudio-utils sox
  diffutils procps
  snmpd snmp
  graphviz
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  libz-mingw-w64-dev meson gperf dpkg-dev patch libglib2.0-dev-bin libglib2.0-dev
)
# One query for all of them (one a package costs seconds on a busy machine).
declare -A installed=()
while read -r p; do installed[$p]=1; done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  sed -n 's/ install ok installed$//p')
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
# Another apt-get or dpkg (a desktop's automatic updates at boot, a second terminal) may hold the
# package manager's locks: set-up then says so and waits for them, up to ZELK_APT_LOCK_WAIT
# seconds (default 600), and fails with one line when they are still held. apt-get install
# waits for the dpkg lock itself (DPkg::Lock::Timeout); apt-get update has no such wait for its
# lists lock, so both are tried again here while the lock is what stops them.
apt_wait=${ZELK_APT_LOCK_WAIT:-600}
apt_locked() { grep -qE "Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock" "$1"; }
apt_run() {
  local err said="" start=$SECONDS left=0
  err=$(mktemp)
  while :; do
    # The first try does not wait, so that a held lock is seen and said; later tries let
    # apt-get wait for the dpkg lock the rest of the time.
    if [ -n "$said" ]; then
      left=$((apt_wait - (SECONDS - start)))
      [ $left -gt 0 ] || left=0
    fi
    if $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$left "$@" >/dev/null 2>"$err"; then
      rm -f "$err"
      return 0
    fi
    if apt_locked "$err" && [ $((SECONDS - start)) -lt "$apt_wait" ]; then
      if [ -z "$said" ]; then
        echo "setup: another apt-get or dpkg holds the package manager's lock: waiting for it (up to ${apt_wait} s)"
        said=1
      fi
      sleep 3
      continue
    fi
    if apt_locked "$err"; then
      echo "setup: the package manager's lock ($(grep -m1 -oE '/var/lib/[a-z/-]*lock[a-z-]*' "$err" || echo "?")) was" \
        "still held after ${apt_wait} s by another apt-get or dpkg; run make again when it has finished" >&2
    else
      cat "$err" >&2
    fi
    rm -f "$err"
    return 1
  done
}
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  apt_run update -qq
  apt_run install -y -qq --no-install-recommends "${missing[@]}"
fi

# Every command the build, the tests and `make run` call, with the package that brings it
# (the tests name the same packages when one is missing: tests/host_tools.h).
commands=(
  wine:wine wineserver:wine wineboot:wine winegcc:wine wineg++:wine wrc:wine64-tools
  g++:g++ clang:clang clang++:clang cmake:cmake ctest:cmake make:make ninja:ninja-build ccache:ccache
  Xvfb:xvfb xwd:x11-apps xprop:x11-utils xev:x11-utils xwininfo:x11-utils xkbevd:x11-xkb-utils xkbbell:x11-xkb-utils
  import:imagemagick convert:imagemagick identify:imagemagick
  xdotool:xdotool xclip:xclip rsvg-convert:librsvg2-bin file:file
  python3:python3 gzip:gzip tar:tar xz:xz-utils xmllint:libxml2-utils zbarimg:zbar-tools
  gs:ghostscript pdfinfo:poppler-utils pdftotext:poppler-utils pdftoppm:poppler-utils pdfimages:poppler-utils
  fc-scan:fontconfig fc-list:fontconfig pkg-config:pkg-config
  pulseaudio:pulseaudio parec:pulseaudio-utils pactl:pulseaudio-utils sox:sox
  cmp:diffutils diff:diffutils pkill:procps flock:util-linux setarch:util-linux timeout:coreutils sha256sum:coreutils date:coreutils getent:libc-bin
  gdk-pixbuf-csource:libgdk-pixbuf2.0-bin
  snmpd:snmpd snmpwalk:snmp snmpget:snmp snmpgetnext:snmp snmptable:snmp
  sfdp:graphviz
  x86_64-w64-mingw32-gcc-posix:gcc-mingw-w64-x86-64-posix x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64 x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64
  x86_64-w64-mingw32-strip:binutils-mingw-w64-x86-64 meson:meson gperf:gperf dpkg-source:dpkg-dev patch:patch
  glib-mkenums:libglib2.0-dev-bin glib-genmarshal:libglib2.0-dev-bin glib-compile-resources:libglib2.0-dev-bin
)
for entry in "${commands[@]}"; do
  cmd=${entry%%:*}
  if ! command -v "$cmd" >/dev/null 2>&1; then
    echo "setup: the command $cmd is missing (Debian package ${entry#*:})" >&2
    exit 1
  fi
done

# ZELK_SETUP_PREFIX=0: packages and commands only; the prefix is made by a later run (make run
# makes it while the programs build).
[ "${ZELK_SETUP_PREFIX:-1}" = 0 ] && exit 0

mkdir -p "$build"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: creating the Wine prefix $WINEPREFIX"
  "$here/scripts/fixed-layout.sh" wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
"$here/scripts/wine-config.sh"
