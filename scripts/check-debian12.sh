#!/usr/bin/env bash
# Installs the package on a fresh Debian 12 and starts a program there: builds
# the package, makes a minimal Debian 12 root with debootstrap (from the mirror
# this machine's apt uses, or $MIRROR), installs the package with apt, starts
# zirvo-vboard and ZIRVOApp_Net offscreen (watched by the package test's plugin),
# opens the board there and reads it with zirvo-cli, then removes the package. Slow (a few minutes) and
# needs root and the network, so it is run by hand, not by the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
bash scripts/build.sh
cmake --build build --target package >/dev/null
debs=(build/zirvo-board-tools_*.deb)
deb=$(ls -t "${debs[@]}" | head -n 1)

mirror=${MIRROR:-$(sed -n 's/^URIs: *\([^ ]*\/debian\)$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)}
mirror=${mirror:-$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)}
[[ -n $mirror ]] || { echo "No Debian mirror found in apt's sources; set MIRROR." >&2; exit 1; }

root=$(mktemp -d /var/tmp/zirvo-debian12.XXXXXX)
chmod 755 "$root"   # the root folder of a system, open to apt's own user
cleanup() {
  for mount in dev/pts dev proc; do umount "$root/$mount" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT

echo "Debian 12 from $mirror into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || { tail -n 20 "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

mkdir -p "$root/tmp/check/plugins/generic"
cp "$deb" "$root/tmp/check/"
cp build/tests/package/plugins/generic/*.so "$root/tmp/check/plugins/generic/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

in_root apt-get update -qq
echo "Installing $(basename "$deb") with apt"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/check/$(basename "$deb")"
in_root dpkg -s zirvo-board-tools | sed -n 's/^\(Status\|Version\|Depends\): /  \1: /p'

echo "Starting zirvo-vboard, ZIRVOApp_Net and zirvo-cli"
in_root sh -c '
  set -e
  cd /tmp/check
  zirvo-vboard --net 127.0.0.1:0 --keep-running </dev/null >vboard.out 2>&1 &
  vboard=$!
  for i in $(seq 50); do grep -q "^ready net" vboard.out && break; sleep 0.1; done
  port=$(sed -n "s/^ready net 127\.0\.0\.1:\([0-9]*\)$/\1/p" vboard.out)
  status=0
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/check QT_PLUGIN_PATH=/tmp/check/plugins \
    QT_QPA_GENERIC_PLUGINS=zirvoprobe ZIRVO_PROBE_REPORT=/tmp/check/report \
    ZIRVO_PROBE_FIELDS="comboBoxIP=127.0.0.1;lineEditPort=$port" timeout 60 ZIRVOApp_Net >program.log 2>&1 || status=$?
  zirvo-cli --net 127.0.0.1:$port info >cli.log 2>&1 || status=$?
  kill $vboard
  sed "s/^/  /" report cli.log
  [ $status -eq 0 ] || { cat program.log; exit 1; }
  grep -q "^result=opened$" report
'

echo "Removing the package"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q zirvo-board-tools >/dev/null
left=$(in_root sh -c 'ls /usr/lib/*/zirvo /usr/bin/ZIRVOApp_Net /usr/bin/zirvo-cli /usr/share/applications/example.zirvo.* 2>/dev/null' || true)
[[ -z $left ]] || { echo "Left after purge: $left" >&2; exit 1; }
echo "Debian 12: installed, ran and removed cleanly."
