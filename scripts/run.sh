#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Velmor and starts it with the simulated
# instrument as the desktop entry does (--desktop): in its own data
# directory (VELMOR_DATA, default ~/.local/share/velmor), made on first use
# with the shipped nivral.ini. Arguments go to velmor (a file named relative
# to where this was started is found).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$src"
  bash scripts/install-deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$(nproc)" --target velmor nivral
)
exec "$src/build/bin/velmor" --desktop "$@"
