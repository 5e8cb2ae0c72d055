#!/usr/bin/env bash
# Screenshots of ZIRVOApp_Net with a virtual board open, and of its event log
# and loop test results windows with the board busy, in English and in Chinese,
# taken on a virtual display. Usage: scripts/screenshots.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshots}")
mkdir -p "$out"
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir" -j"${JOBS:-2}" --target shoot_window ZIRVOApp_Net >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A settings directory of its own, so the user's stored language stays untouched.
XDG_CONFIG_HOME=$home xvfb-run -a -s "-screen 0 1280x800x24" "$build_dir/bin/shoot_window" "$out"
