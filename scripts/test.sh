#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the normal build, the
# AddressSanitizer/UndefinedBehaviorSanitizer build, and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd build && ctest -j2 --output-on-failure --timeout 300)
bash scripts/sanitize.sh address
FUZZ_SECONDS=${FUZZ_SECONDS:-15} bash scripts/fuzz.sh
