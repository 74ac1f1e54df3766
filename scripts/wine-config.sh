#!/usr/bin/env bash
# Configures the Wine prefix ($WINEPREFIX) so that the program draws the same on any machine:
# text without anti-aliasing, 96 DPI, and the system's UI fonts mapped to Wine's own Tahoma
# (package fonts-wine) instead of whatever the machine's fontconfig would offer. A Windows
# program that ends on an unhandled exception (a test's helper program ending on a failed
# assertion) ends with Wine's report on its error output, without the crash dialog, which would
# wait for a click. Runs once per prefix; a changed configuration is applied again (the marker
# holds its version).
set -euo pipefail
: "${WINEPREFIX:?}"
version=2
marker="$WINEPREFIX/.zelk-config"
[ -f "$marker" ] && [ "$(cat "$marker")" = "$version" ] && exit 0
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Control Panel\Desktop]
"FontSmoothing"="0"
"FontSmoothingType"=dword:00000000
"LogPixels"=dword:00000060

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts]
"LogPixels"=dword:00000060

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"MS Shell Dlg"="Tahoma"
"MS Shell Dlg 2"="Tahoma"
"Microsoft Sans Serif"="Tahoma"
"Segoe UI"="Tahoma"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
"$(dirname "$0")/fixed-layout.sh" wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
wineserver -w
echo "$version" >"$marker"
