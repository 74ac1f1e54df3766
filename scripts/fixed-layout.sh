#!/bin/sh
# Runs a command with its processes' address layout fixed (not randomised), where the system
# allows it; every wine start of the scripts goes through it.
#
#   fixed-layout.sh COMMAND...
#
# Debian's Wine has no preloader: its loader (a program linked at 0x7d000000) is laid out by the
# system first, and only then does Wine claim the addresses that Windows programs find at fixed
# places, among them the page of the shared user data at 0x7ffe0000. With a randomised layout the
# system puts the loader's heap anywhere up to 1 GB above the loader, and now and then (about one
# start in 4,000: each wine start runs the loader twice) the heap covers that page. The start then
# ends with exit 1 before the program's main, saying only "failed to map the shared user data"
# (and nothing under WINEDEBUG=-all). With the layout fixed, the heap follows the loader at once,
# 48 MB below the page. The setting passes to every process the command starts: Wine's server,
# its services and the programs they start. Where the system refuses it (a container whose
# seccomp filter denies the personality call), the command runs as it is.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R "$@"
fi
exec "$@"
