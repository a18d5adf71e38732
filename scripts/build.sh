#!/usr/bin/env bash
# Configures and builds everything into build/ (warnings are errors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ANNOTIX_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DANNOTIX_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
