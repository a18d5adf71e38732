#!/usr/bin/env bash
# Runs `annotix comments` over every PDF of a folder of real-world files and
# reports, per file: exit status, top-level comments and replies listed,
# warnings, and whether the run crashed or hung. Exits non-zero when any
# file crashed, hung, or printed a line that is not JSON.
#
#   scripts/check_corpus.sh [CORPUS_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-$root/../shared/corpus}
annotix=${ANNOTIX_BIN:-$root/build/bin/annotix}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bad=0
printf '%-52s %6s %8s %8s %8s\n' file status comments replies warnings
for pdf in "$corpus"/*.pdf; do
  name=$(basename "$pdf")
  before=$(sha256sum "$pdf")
  timeout 60 "$annotix" --config-dir "$work/config" comments "$pdf" >"$work/out" 2>"$work/err"
  status=$?
  listed=$(wc -l <"$work/out")
  replies=$(python3 - "$work/out" <<'PY'
import json, sys
def count(c):
    return sum(1 + count(r) for r in c["replies"]) + sum(1 + count(r) for r in c["reviewStates"])
n = 0
for line in open(sys.argv[1], encoding="utf-8"):
    n += count(json.loads(line))
print(n)
PY
)
  json=$?
  warnings=$(grep -c 'warning' "$work/err")
  printf '%-52s %6s %8s %8s %8s\n' "$name" "$status" "$listed" "${replies:-?}" "$warnings"
  if [ "$status" -ge 124 ] || [ "$json" -ne 0 ] || [ "$(sha256sum "$pdf")" != "$before" ]; then
    bad=1
    sed 's/^/    /' "$work/err" | head -n 5
  fi
done
exit $bad
