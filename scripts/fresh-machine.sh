#!/usr/bin/env bash
# Proves the README's two commands on a brand-new Debian 12 system: a minimal root made by
# debootstrap (minbase plus make, git and ca-certificates; no locale, an /etc/hosts that names
# localhost), a fresh clone of HEAD copied into it, and inside it (chroot, with /proc, /dev and
# /tmp mounted) `make test` and then `make run` for 30 seconds. Prints both results; exits 0
# only when both passed.
#
#   scripts/fresh-machine.sh            (as root; JOBS=n passes on to make test)
#   LOCK_HOLD=n                         (the new root's package manager locks are held for n s
#                                        as set-up starts, default 20: set-up must wait)
#   WARM=1 scripts/fresh-machine.sh     (then `make test` once more, in a second fresh clone in
#                                        another folder of the same machine: the compiler
#                                        cache of the first run warm; log: build/fresh/warm.log)
#
# The pristine root is kept as build/fresh/base.tar between runs (debootstrap takes minutes);
# every run unpacks it anew, so nothing installed by an earlier run is there. The package mirror
# is the machine's own (its apt sources); it is never written into the project.
# Too slow for CI: run it before resolving an issue that changes set-up, the build or the tests.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
work="$build/fresh"
root="$work/root"
base="$work/base.tar"
log="$work/log"

if [ "$(id -u)" != 0 ]; then
  echo "fresh-machine: needs root (debootstrap and chroot)" >&2
  exit 2
fi

mirror() {
  local m=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    m=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$m" ] && [ -f /etc/apt/sources.list ]; then
    m=$(sed -n 's/^deb \(\[[^]]*\] \)\?\(http[^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list | head -n1)
  fi
  echo "${m:-http://deb.debian.org/debian}"
}

unmount_all() {
  for m in tmp dev/pts dev proc; do
    mountpoint -q "$root/$m" 2>/dev/null && umount -l "$root/$m"
  done
}

mkdir -p "$work"
: >"$log"
if [ ! -s "$base" ]; then
  if ! command -v debootstrap >/dev/null 2>&1; then
    echo "fresh-machine: installing debootstrap"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
  fi
  m=$(mirror)
  echo "fresh-machine: debootstrap bookworm (minbase) from $m"
  rm -rf "$work/pristine"
  if ! debootstrap --variant=minbase --include=make,git,ca-certificates bookworm "$work/pristine" "$m" >>"$log" 2>&1; then
    echo "fresh-machine: debootstrap failed (see $log)"
    exit 1
  fi
  tar -C "$work/pristine" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$work/pristine"
fi

unmount_all
rm -rf "$root"
mkdir -p "$root"
tar -C "$root" -xf "$base"
printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# A fresh clone of HEAD: what CI sees, without this checkout's build folders or changes.
rm -rf "$root/src"
git clone -q --no-hardlinks "$here" "$root/src"
git -C "$root/src" checkout -q "$(git -C "$here" rev-parse HEAD)"

trap unmount_all EXIT
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount -t devpts devpts "$root/dev/pts" 2>/dev/null || true
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"

inside() {
  # No locale and nothing of the caller's environment: what a container gives.
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM=dumb ${JOBS:+JOBS=$JOBS} /bin/bash -c "$1"
}

# Another package install under way as set-up starts (a desktop's automatic updates at boot):
# the package manager's locks of the new root are held for LOCK_HOLD seconds (default 20; 0:
# none) from outside it, and set-up must say that it waits and then go on.
hold=${LOCK_HOLD:-20}
holder=""
if [ "$hold" -gt 0 ]; then
  mkdir -p "$root/var/lib/apt/lists"
  python3 -c '
import fcntl, sys, time
held = [open(p, "a") for p in sys.argv[2:]]
for f in held: fcntl.lockf(f, fcntl.LOCK_EX)
time.sleep(float(sys.argv[1]))' "$hold" "$root/var/lib/dpkg/lock-frontend" "$root/var/lib/dpkg/lock" \
    "$root/var/lib/apt/lists/lock" &
  holder=$!
fi

echo "fresh-machine: make test (log: $log)"
start=$(date +%s)
inside 'cd /src && make test' >>"$log" 2>&1
test_rc=$?
test_s=$(( $(date +%s) - start ))
summary=$(grep -E '^test: [0-9]+ of [0-9]+ tests passed' "$log" | tail -n1)
lock_ok=1
if [ -n "$holder" ]; then
  wait $holder 2>/dev/null
  if grep -q "^setup: another apt-get or dpkg holds the package manager's lock: waiting" "$log"; then
    echo "fresh-machine: set-up waited for the package manager's lock held for ${hold} s"
  else
    echo "fresh-machine: set-up did not say that it waited for the package manager's lock held for ${hold} s"
    lock_ok=0
  fi
fi

echo "fresh-machine: make run for 30 s"
# `make run` first builds what it starts (the test server of its own): the 30 seconds count
# from the moment the client starts.
setsid chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root TERM=dumb /bin/bash -c 'cd /src && exec make run' >"$work/run.log" 2>&1 &
runner=$!
for _ in $(seq 1800); do
  grep -q "^run: test server on" "$work/run.log" && break
  kill -0 $runner 2>/dev/null || break
  sleep 1
done
sleep 30
run_ok=0
if kill -0 $runner 2>/dev/null; then
  # Still running after 30 s, and the client reached the test server.
  grep -q "connected" "$work/run.log" && run_ok=1
  kill -INT -- -$runner 2>/dev/null
  for _ in $(seq 20); do kill -0 $runner 2>/dev/null || break; sleep 1; done
  kill -KILL -- -$runner 2>/dev/null
fi
wait $runner 2>/dev/null
run_rc=$?

warm_rc=0
if [ "${WARM:-0}" = 1 ]; then
  echo "fresh-machine: make test again in a second clone (log: $work/warm.log)"
  rm -rf "$root/src-warm"
  git clone -q --no-hardlinks "$here" "$root/src-warm"
  git -C "$root/src-warm" checkout -q "$(git -C "$here" rev-parse HEAD)"
  start=$(date +%s)
  inside 'cd /src-warm && make test' >"$work/warm.log" 2>&1
  warm_rc=$?
  warm_s=$(( $(date +%s) - start ))
  warm_summary=$(grep -E '^test: [0-9]+ of [0-9]+ tests passed' "$work/warm.log" | tail -n1)
fi

echo "fresh-machine: make test: exit $test_rc in ${test_s} s; ${summary:-no ctest summary}"
if [ "${WARM:-0}" = 1 ]; then
  echo "fresh-machine: make test, warm, in another folder: exit $warm_rc in ${warm_s} s; ${warm_summary:-no ctest summary}"
fi
if [ $run_ok = 1 ]; then
  echo "fresh-machine: make run: ran 30 s and connected (log: $work/run.log)"
else
  echo "fresh-machine: make run: failed (exit $run_rc; log: $work/run.log)"
fi
[ $test_rc = 0 ] && [ $run_ok = 1 ] && [ $warm_rc = 0 ] && [ $lock_ok = 1 ]
