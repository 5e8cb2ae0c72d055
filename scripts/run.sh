#!/usr/bin/env bash
# Installs what is needed, builds, starts a virtual network board with discovery
# and ZIRVOApp_Net. Search finds the board; Open shows it live. Closing the
# window stops the virtual board.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

address=127.0.0.1
port=6000
ready=$(mktemp)
build/bin/zirvo-vboard --net "$address:$port" --discovery --inputs walk --rate 4 --loopback --keep-running \
  < /dev/null > "$ready" &
vboard=$!
trap 'kill $vboard 2>/dev/null || true; rm -f "$ready"' EXIT
# The board prints one "ready …" line per endpoint once it serves.
for _ in $(seq 50); do
  grep -q '^ready net' "$ready" && break
  kill -0 $vboard 2>/dev/null || { echo "The virtual board did not start (is port $port taken?)." >&2; exit 1; }
  sleep 0.1
done
echo "Virtual board on $address, port $port. In ZIRVOApp_Net: pick $address, type port $port, press Open."

if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting under a virtual display (xvfb-run)."
  xvfb-run -a build/bin/ZIRVOApp_Net
else
  build/bin/ZIRVOApp_Net
fi
