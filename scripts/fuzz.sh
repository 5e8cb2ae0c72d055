#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan, and runs each for
# FUZZ_SECONDS (default 60) on its seed corpus. Fails on any crash, leak or
# sanitizer report. Prints executions per second and coverage per target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build_dir=${BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRVO_FUZZ=ON \
  -DZIRVO_SANITIZE=address,undefined >/dev/null
targets=$(cd tests/fuzz/corpus && ls)
for target in $targets; do
  cmake --build "$build_dir" -j"${JOBS:-2}" --target "fuzz_$target" >/dev/null
done

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# An allocation too large to satisfy fails as it would in the programs (the
# toolkit then throws std::bad_alloc) instead of being reported as a crash.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=2048
status=0
for target in $targets; do
  work=$(mktemp -d)
  cp -r "tests/fuzz/corpus/$target/." "$work/"
  log="$build_dir/fuzz/fuzz_$target.log"
  if "$build_dir/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -max_len=70000 \
      -artifact_prefix="$build_dir/fuzz/$target-" "$work" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED; status=1
    tail -n 40 "$log"
  fi
  execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || echo 0)
  echo "fuzz target=$target seconds=$seconds execs_per_s=$execs coverage_edges=$cov result=$result"
  rm -rf "$work"
done
exit $status
