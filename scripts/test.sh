#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless;
# then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (asan preset), and each fuzz target for a short
# while (scripts/fuzz.sh). The plain suite runs last, so its summary closes
# the output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs"
export QT_QPA_PLATFORM=offscreen

cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
# Only the summary, or everything but the passed tests when one fails.
if ! ctest --preset asan -j"$jobs" --timeout 300 >build-asan/ctest.log 2>&1; then
  grep -v " Passed " build-asan/ctest.log
  exit 1
fi
tail -n 4 build-asan/ctest.log

FUZZ_SECONDS=${FUZZ_SECONDS:-25} bash scripts/fuzz.sh

ctest --test-dir build -j"$jobs" --output-on-failure --timeout 120
