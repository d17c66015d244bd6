#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Velmor needs to build and test, when missing.
# Runs as root, or uses sudo.
set -euo pipefail

packages=(build-essential cmake pkg-config qt6-base-dev qt6-svg-dev libcups2-dev libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev
          fonts-dejavu-core poppler-utils cups-daemon cups-client
          libgsl-dev libqcustomplot-dev zlib1g-dev libnetcdf-dev netcdf-bin python3-scipy clang libclang-rt-14-dev libserialport-dev
          qt6-qpa-plugins help2man desktop-file-utils appstream
          xvfb xdotool lintian)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
