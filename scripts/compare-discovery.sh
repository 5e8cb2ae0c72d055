#!/usr/bin/env bash
# The network program's Search under a flood of replies, in this tree and in an
# earlier commit, side by side in one run: this tree's benchmark is built
# against both (release builds in build-compare/), and the two take turns,
# ROUNDS times (3 by default) for each case BYTES:FIELD (by default the largest
# UDP datagram with a long identifier or a long last field, and a reply of one
# Ethernet frame), in a private network namespace. Each line is printed as it
# comes, prefixed with the build it came from.
#   bash scripts/compare-discovery.sh BASE_COMMIT [BYTES:identifier|BYTES:last ...]
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:?usage: $0 BASE_COMMIT [BYTES:identifier|BYTES:last ...]}
shift
cases=${*:-65507:identifier 65507:last 1472:last}
rounds=${ROUNDS:-3}
work=build-compare

rm -rf "$work/src"
mkdir -p "$work/src"
git archive "$base" | tar -x -C "$work/src"
cp tests/bench/bench_discovery.cpp tests/bench/CMakeLists.txt "$work/src/tests/bench/"
for tree in base this; do
  source_dir=$PWD
  [ "$tree" = base ] && source_dir=$work/src
  cmake -S "$source_dir" -B "$work/$tree" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/$tree" -j"${JOBS:-2}" --target bench_discovery >/dev/null
done

export QT_QPA_PLATFORM=offscreen
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME=$config XDG_RUNTIME_DIR=$config
git_base=$(git rev-parse --short "$base")
git_this=$(git rev-parse --short HEAD)
for case in $cases; do
  bytes=${case%%:*}
  field=${case#*:}
  for round in $(seq "$rounds"); do
    for tree in base this; do
      commit=$git_base
      [ "$tree" = this ] && commit=$git_this
      status=0
      line=$(unshare -n sh -c 'ip link set lo up && ip route add default dev lo && exec "$0" flood "$1" "$2"' \
        "$work/$tree/bin/bench_discovery" "$bytes" "$field" 2>/dev/null) || status=$?
      [ -n "$line" ] || line="discovery_flood reply_bytes=$bytes long_field=$field ended_without_figures exit=$status"
      echo "build=$tree commit=$commit round=$round $line"
    done
  done
done
