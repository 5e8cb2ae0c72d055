#!/usr/bin/env bash
# Builds in release mode and prints the figures of every benchmark, one line
# each in the form "name key=value …". Discovery runs in a private network
# namespace, so its broadcasts never leave the machine. BENCH_SECONDS lengthens
# the event path and flood cases (3 s and 10 s each by default); the whole run
# takes about five minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-bench}
BUILD_DIR=$build_dir BUILD_TYPE=Release bash scripts/build.sh >/dev/null
bin=$build_dir/bin
export QT_QPA_PLATFORM=offscreen
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME=$config XDG_RUNTIME_DIR=$config

echo "machine cpus=$(nproc) cpu=\"$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)\" mem_kb=$(awk '/MemTotal/ {print $2}' /proc/meminfo)"
"$bin/bench_event_path" 2>/dev/null
"$bin/bench_event_path_net" 2>/dev/null || true   # its lines say last_words_shown=no
"$bin/bench_queued_signal" 2>/dev/null
"$bin/bench_roundtrip" 2>/dev/null
"$bin/bench_cli" 2>/dev/null
"$bin/bench_vboard" 2>/dev/null | grep -E '^[a-z_]+ [a-z_]+='
"$bin/bench_loop_window" 2>/dev/null
"$bin/bench_flood_window" 2>/dev/null
unshare -n sh -c 'ip link set lo up && ip route add default dev lo && exec "$0"' "$bin/bench_discovery" 2>/dev/null
for flood in "65507 identifier" "1472 last"; do
  unshare -n sh -c 'ip link set lo up && ip route add default dev lo && exec "$0" flood $1' "$bin/bench_discovery" "$flood" \
    2>/dev/null
done
"$bin/bench_app" 2>/dev/null
