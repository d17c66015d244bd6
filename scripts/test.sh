#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless
# (among them the installed program end to end under Xvfb), then builds the
# Debian package and lets lintian check it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build -j"$(nproc)" --output-on-failure --timeout 120
(cd build && cpack -G DEB >/dev/null)
lintian --fail-on error "$(ls -t build/velmor_*.deb | head -1)"
