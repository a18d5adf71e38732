#!/usr/bin/env bash
# Benchmark of the comment summary (layouts 1 and 3) against peers on the
# same generated input: qpdf copying the same pages with their annotations,
# and the PyMuPDF script that builds a comparable summary. Prints seconds
# and peak memory per run (one run each: the large size takes a while),
# ratios, and the cost per comment at two sizes.
#
#   bench/summary.sh [PEERS_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
peers=${1:-$root/../shared/bench}
build=${ANNOTIX_BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

missing=()
/usr/bin/python3 -c 'import fitz' 2>/dev/null || missing+=(python3-fitz)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi
bash "$root/scripts/build.sh" >/dev/null

# Prints "seconds peak-MiB" of one run of a command.
measure() {
  /usr/bin/time -o "$work/time" -f '%e %M' "$@" >/dev/null 2>&1 || true
  awk '{printf "%.2f %.0f\n", $1, $2/1024}' "$work/time"
}

for size in "500 20" "2000 20"; do
  set -- $size
  pdf="$work/bench-$1x$2.pdf"
  python3 "$root/bench/make_large.py" "$1" "$2" "$pdf"
  echo "== $1 pages x $2 comments"
  read -r q qm < <(measure qpdf --empty --pages "$pdf" -- "$work/pages.pdf")
  echo "qpdf --empty --pages       ${q}s  ${qm} MiB"
  read -r p pm < <(measure /usr/bin/python3 "$peers/pymupdf_summary.py" "$pdf" "$work/peer.pdf")
  echo "pymupdf_summary.py         ${p}s  ${pm} MiB"
  for layout in 1 3; do
    read -r a am < <(measure "$build/bin/summary_bench" "$layout" "$pdf" "$work/summary.pdf")
    awk -v l="$layout" -v a="$a" -v am="$am" -v q="$q" -v p="$p" -v n="$(( $1 * $2 ))" \
      'BEGIN{printf "annotix layout %d           %.2fs  %d MiB  (x%.2f qpdf, x%.2f pymupdf, %.0f us per comment)\n", l, a, am, a/q, a/p, a*1e6/n}'
  done
done
