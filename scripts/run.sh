#!/usr/bin/env bash
# Installs what is missing, builds Velmor and starts it with the simulated
# instrument in its own data directory (VELMOR_DATA, default
# ~/.local/share/velmor), created on first use. Arguments go to velmor.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
cd "$src"
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target velmor nivral
data="${VELMOR_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/velmor}"
mkdir -p "$data"
if [ ! -e "$data/nivral.ini" ] && [ -f "$src/nivral/nivral.ini" ]; then
  cp "$src/nivral/nivral.ini" "$data/nivral.ini"
fi
cd "$data"
exec "$src/build/bin/velmor" "$@"
