#!/usr/bin/env bash
# The tree's C++ sources in the one style of .clang-format.
#
#   scripts/format.sh           reformat every source in place
#   scripts/format.sh --check   list the sources that differ; fail if any
#
# The sources are the C++ files under sdk, module, platform, editor, tests
# and bench (build folders left out). The formatter is clang-format 14, the
# one Debian 12 has (scripts/setup.sh installs it): another version may
# break lines elsewhere.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format=${CLANG_FORMAT:-clang-format-14}
command -v "$format" >/dev/null || { echo "format.sh: $format is not installed (scripts/setup.sh installs it)" >&2; exit 2; }
mapfile -d '' files < <(cd "$root" && find sdk module platform editor tests bench \
  -type d -name 'build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.cc' \) -print0 | sort -z)
cd "$root"
if [ "${1:-}" = --check ]; then
  bad=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 sh -c \
    'for f; do "$0" --style=file "$f" | cmp -s - "$f" || echo "not formatted: $f"; done' "$format")
  [ -z "$bad" ] && exit 0
  echo "$bad"
  echo "format.sh: run scripts/format.sh to reformat" >&2
  exit 1
fi
"$format" --style=file -i "${files[@]}"
