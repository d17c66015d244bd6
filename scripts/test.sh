#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test headless
# (among them the installed program end to end under Xvfb); then the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer (asan
# preset), the session, measure and app tests under ThreadSanitizer (tsan
# preset, which builds only those), each fuzz target for a short while
# (scripts/fuzz.sh), and the Debian package with lintian's check. The plain
# suite's summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs"
export QT_QPA_PLATFORM=offscreen

# A sanitizer preset (its build in build-PRESET): only the tests' summary,
# or everything but the passed tests when one fails.
sanitized() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$jobs"
  if ! ctest --preset "$1" -j"$jobs" --timeout 300 >"build-$1/ctest.log" 2>&1; then
    grep -v " Passed " "build-$1/ctest.log"
    exit 1
  fi
  tail -n 4 "build-$1/ctest.log"
}
sanitized asan
sanitized tsan

FUZZ_SECONDS=${FUZZ_SECONDS:-25} bash scripts/fuzz.sh

(cd build && cpack -G DEB >/dev/null)
lintian --fail-on error "$(ls -t build/velmor_*.deb | head -1)"

ctest --test-dir build -j"$jobs" --output-on-failure --no-label-summary --timeout 120
