#!/usr/bin/env bash
# Installs what a fresh machine lacks and creates the Wine prefix of the build folder.
# Idempotent: the second run only checks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}

packages=(
  wine64 wine64-tools libwine-dev xvfb
  libcairo2-dev libfontconfig-dev libgdk-pixbuf-2.0-dev librsvg2-dev libexpat1-dev zlib1g-dev libqrcodegen-dev
  libgtest-dev libgmock-dev libbenchmark-dev cmake make clang libclang-rt-14-dev
  libssl-dev fonts-dejavu-core
  x11-apps imagemagick xdotool xclip librsvg2-bin
  tango-icon-theme breeze-icon-theme adwaita-icon-theme
  python3 gzip xz-utils libxml2-utils zbar-tools ieee-data python3-cryptography-vectors python3-pyte
  ghostscript poppler-utils
  pulseaudio pulseaudio-utils sox
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$build"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: creating the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
