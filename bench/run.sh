#!/usr/bin/env bash
# Benchmark of `annotix comments` against peers on the same generated input:
# the PyMuPDF script that reads every comment into a CSV, and a plain qpdf
# rewrite. Prints seconds and peak memory per run, ratios, and the cost per
# comment at two sizes.
#
#   bench/run.sh [PEERS_DIR]     PEERS_DIR: the folder of the peer scripts
set -euo pipefail
peers=${1:-$(cd "$(dirname "$0")/.." && pwd)/../shared/bench}
runs=3
. "$(dirname "$0")/setup.sh"

declare -A seconds
for size in "500 20" "2000 20"; do
  set -- $size
  pdf="$work/bench-$1x$2.pdf"
  corpus "$1" "$2" "$pdf"
  comments=$("$build/bin/annotix" comments "$pdf" | wc -l)
  echo "== $1 pages x $2 comments ($comments top-level comments listed)"
  read -r s m < <(measure "$build/bin/annotix" --config-dir "$work/config" comments "$pdf")
  echo "annotix comments         ${s}s  ${m} MiB"; seconds[annotix-$1]=$s
  read -r s m < <(measure /usr/bin/python3 "$peers/pymupdf_csv.py" "$pdf" "$work/out.csv")
  echo "pymupdf_csv.py           ${s}s  ${m} MiB"; seconds[pymupdf-$1]=$s
  read -r s m < <(measure qpdf "$pdf" "$work/out.pdf")
  echo "qpdf in.pdf out.pdf      ${s}s  ${m} MiB"; seconds[qpdf-$1]=$s
  awk -v a="${seconds[annotix-$1]}" -v p="${seconds[pymupdf-$1]}" -v q="${seconds[qpdf-$1]}" -v n="$comments" \
    'BEGIN{printf "ratios: annotix/pymupdf %.2f, annotix/qpdf %.2f; %.1f us per listed comment\n", a/p, a/q, a*1e6/n}'
done
