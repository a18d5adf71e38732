#!/usr/bin/env bash
# Benchmark of the comment summary (layouts 1 and 3) against peers on the
# same generated input: qpdf copying the same pages with their annotations,
# and the PyMuPDF script that builds a comparable summary. Prints seconds
# and peak memory per run (the best of RUNS runs, one by default: the large
# size takes a while), ratios, and the cost per comment at two sizes.
#
#   [RUNS=3] bench/summary.sh [PEERS_DIR]
set -euo pipefail
peers=${1:-$(cd "$(dirname "$0")/.." && pwd)/../shared/bench}
runs=${RUNS:-1}
. "$(dirname "$0")/setup.sh"

for size in "500 20" "2000 20"; do
  set -- $size
  pdf="$work/bench-$1x$2.pdf"
  corpus "$1" "$2" "$pdf"
  echo "== $1 pages x $2 comments"
  read -r q qm < <(measure qpdf --empty --pages "$pdf" -- "$work/pages.pdf")
  echo "qpdf --empty --pages       ${q}s  ${qm} MiB"
  read -r p pm < <(measure /usr/bin/python3 "$peers/pymupdf_summary.py" "$pdf" "$work/peer.pdf")
  echo "pymupdf_summary.py         ${p}s  ${pm} MiB"
  for layout in 1 3; do
    read -r a am < <(measure "$build/bench/summary_bench" "$layout" "$pdf" "$work/summary.pdf")
    awk -v l="$layout" -v a="$a" -v am="$am" -v q="$q" -v p="$p" -v n="$(( $1 * $2 ))" \
      'BEGIN{printf "annotix layout %d           %.2fs  %d MiB  (x%.2f qpdf, x%.2f pymupdf, %.0f us per comment)\n", l, a, am, a/q, a/p, a*1e6/n}'
  done
done
