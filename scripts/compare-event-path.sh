#!/usr/bin/env bash
# The board libraries' I/O before and after, side by side in one run: this
# tree's benchmarks (the release build of scripts/bench.sh, build-bench/) run
# with the board libraries of an earlier commit (built in build-compare-events/)
# and with this tree's, taking turns, ROUNDS times (3 by default) for each
# case. Each line is printed as it comes, prefixed with the build whose
# libraries it ran on.
#   bash scripts/compare-event-path.sh BASE_COMMIT [CASE ...]
# Cases: event:BOARDS:RATE:on|off (bench_event_path_net with the panels' records
# on or off; at rate 100000 the virtual board sends as fast as it goes), roundtrip
# (bench_roundtrip, quiet and with 15 boards streaming), flood (bench_flood_window).
# BENCH_SECONDS sets the length of the event and flood cases.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:?usage: $0 BASE_COMMIT [event:BOARDS:RATE:on|off|roundtrip|flood ...]}
shift
cases=${*:-event:16:1000:off event:16:1000:on event:16:10000:off event:16:10000:on event:16:100000:off roundtrip flood}
rounds=${ROUNDS:-3}
work=build-compare-events
libraries="ZIRVO_Net ZIRVO ZIRVO_PCIE"

rm -rf "$work/src"
mkdir -p "$work/src"
git archive "$base" | tar -x -C "$work/src"
cmake -S "$work/src" -B "$work/base" -DCMAKE_BUILD_TYPE=Release >/dev/null
# shellcheck disable=SC2086 # one target a word
cmake --build "$work/base" -j"${JOBS:-2}" --target $libraries >/dev/null
this_build=${BUILD_DIR:-build-bench}
cmake -S . -B "$this_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
# shellcheck disable=SC2086
cmake --build "$this_build" -j"${JOBS:-2}" --target bench_event_path_net bench_roundtrip bench_flood_window zirvo-vboard \
  $libraries >/dev/null

bin=$this_build/bin
# The benchmarks that link the network library find it through their run path
# (RUNPATH), which LD_LIBRARY_PATH comes before; bench_roundtrip loads all
# three from ZIRVO_LIB_DIR. Make sure the loader really takes the folder given.
lib_base=$(readlink -f "$work/base/lib")
lib_this=$(readlink -f "$this_build/lib")
for lib_dir in "$lib_base" "$lib_this"; do
  found=$(LD_LIBRARY_PATH=$lib_dir ldd "$bin/bench_event_path_net" | awk '/libZIRVO_Net/ {print $3}')
  if [ "$(readlink -f "$(dirname "$found")")" != "$lib_dir" ]; then
    echo "compare-event-path: bench_event_path_net loads $found, not the library in $lib_dir" >&2
    exit 1
  fi
done

export QT_QPA_PLATFORM=offscreen
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME=$config XDG_RUNTIME_DIR=$config
git_base=$(git rev-parse --short "$base")
git_this=$(git rev-parse --short HEAD)

run_case() {
  case $1 in
    event:*)
      IFS=: read -r _ boards rate log <<<"$1"
      "$bin/bench_event_path_net" "$boards" "$rate" "$log" ;;
    roundtrip) "$bin/bench_roundtrip" ;;
    flood) "$bin/bench_flood_window" ;;
    *) echo "unknown_case name=$1" ;;
  esac
}

for case in $cases; do
  for round in $(seq "$rounds"); do
    for tree in base this; do
      commit=$git_base lib_dir=$lib_base
      [ "$tree" = this ] && commit=$git_this lib_dir=$lib_this
      status=0
      output=$(LD_LIBRARY_PATH=$lib_dir ZIRVO_LIB_DIR=$lib_dir run_case "$case" 2>/dev/null) || status=$?
      [ -n "$output" ] || output="case=$case ended_without_figures exit=$status"
      while IFS= read -r line; do
        echo "build=$tree commit=$commit round=$round $line"
      done <<<"$output"
    done
  done
done
