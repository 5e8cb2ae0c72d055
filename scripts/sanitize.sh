#!/usr/bin/env bash
# Builds with sanitizers and runs every test there.
#   bash scripts/sanitize.sh address   # AddressSanitizer + UndefinedBehaviorSanitizer (build-asan)
#   bash scripts/sanitize.sh thread    # ThreadSanitizer (build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-address}
case "$kind" in
  address) sanitizers=address,undefined; build_dir=build-asan ;;
  thread) sanitizers=thread; build_dir=build-tsan ;;
  *) echo "usage: $0 address|thread" >&2; exit 2 ;;
esac
suppressions=$PWD/tests/sanitizers
BUILD_DIR=$build_dir BUILD_TYPE=Debug bash scripts/build.sh -DZIRVO_SANITIZE=$sanitizers

# An allocation too large to satisfy fails as it does without the sanitizer
# (the damaged-settings tests rely on that) instead of ending the test.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:allocator_may_return_null=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp
cd "$build_dir"
ctest -j2 --output-on-failure --timeout 600
