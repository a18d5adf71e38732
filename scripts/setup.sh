#!/usr/bin/env bash
# Installs every Debian package that building, testing and the demo need.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev googletest
  libqpdf-dev qpdf libpoppler-cpp-dev
  zlib1g-dev libpng-dev libexpat1-dev libjemalloc-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev libfribidi-dev
  fonts-liberation fonts-noto-cjk fonts-dejavu-core
  poppler-utils mupdf-tools
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
