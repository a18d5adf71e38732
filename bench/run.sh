#!/usr/bin/env bash
# The benchmarks, in one run: on the peers' generated documents (500 and
# 2,000 pages of 20 comments, and the same 10,000 comments on 25 pages of
# 400 and on 5 pages of 2,000), the summary (`annotix summarize`, layouts
# connectors-single and numbers-separate) against the PyMuPDF summary script,
# qpdf's page copy and `mutool merge`, and the listing (`annotix comments`
# and `annotix csv`) against the PyMuPDF CSV script. Every process runs
# pinned to one core; each tool is run RUNS times (3 by default) in turns
# with the others, and the medians of time and peak memory are printed with
# the medians of the paired ratios.
#
#   [RUNS=3] [CORE=2] [ANNOTIX_BUILD_DIR=build] bench/run.sh [PEERS_DIR]
set -euo pipefail
peers=${1:-$(cd "$(dirname "$0")/.." && pwd)/../shared/bench}
runs=${RUNS:-3}
core=${CORE:-2}
. "$(dirname "$0")/setup.sh"
annotix=$build/bin/annotix

# run NAME COMMAND...: one timed run, appended to $work/NAME as "seconds KiB".
run() {
  local name=$1; shift
  /usr/bin/time -o "$work/time" -f '%e %M' taskset -c "$core" "$@" >/dev/null 2>&1 || echo "$name failed" >&2
  tail -n 1 "$work/time" >>"$work/$name"
}
# median NAME FIELD: the median of a field (1 seconds, 2 KiB) of NAME's runs.
median() {
  cut -d' ' -f"$2" "$work/$1" | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'
}
# ratio A B FIELD: the median of the paired ratios A/B of a field.
ratio() {
  paste -d' ' <(cut -d' ' -f"$3" "$work/$1") <(cut -d' ' -f"$3" "$work/$2") |
    awk '$2 > 0 {print $1/$2}' | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'
}

declare -A per_comment_us per_comment_kib
for size in "500 20" "2000 20" "25 400" "5 2000"; do
  set -- $size
  key="$1x$2"
  pdf="$work/bench-$key.pdf"
  corpus "$1" "$2" "$pdf"
  comments=$(( $1 * $2 ))
  rm -f "$work"/t-*
  for _ in $(seq "$runs"); do
    run t-qpdf qpdf --empty --pages "$pdf" -- "$work/pages.pdf"
    run t-mutool mutool merge -o "$work/merged.pdf" "$pdf"
    run t-pymupdf /usr/bin/python3 "$peers/pymupdf_summary.py" "$pdf" "$work/peer.pdf"
    for layout in connectors-single numbers-separate; do
      run "t-$layout" "$annotix" --config-dir "$work/config" summarize "$pdf" -o "$work/summary.pdf" --layout "$layout"
    done
    run t-pycsv /usr/bin/python3 "$peers/pymupdf_csv.py" "$pdf" "$work/peer.csv"
    run t-comments "$annotix" --config-dir "$work/config" comments "$pdf"
    run t-csv "$annotix" --config-dir "$work/config" csv "$pdf" -o "$work/out.csv"
  done

  echo "== $1 pages x $2 comments ($runs runs, medians, one core each)"
  for tool in qpdf mutool pymupdf connectors-single numbers-separate pycsv comments csv; do
    awk -v t="$tool" -v s="$(median "t-$tool" 1)" -v k="$(median "t-$tool" 2)" \
      'BEGIN{printf "  %-20s %7.2f s %6.0f MiB\n", t, s, k/1024}'
  done
  for layout in connectors-single numbers-separate; do
    awk -v l="$layout" -v p="$(ratio "t-$layout" t-pymupdf 1)" -v q="$(ratio "t-$layout" t-qpdf 1)" \
      -v m="$(ratio "t-$layout" t-mutool 1)" -v mp="$(ratio "t-$layout" t-pymupdf 2)" \
      -v mq="$(ratio "t-$layout" t-qpdf 2)" -v mm="$(ratio "t-$layout" t-mutool 2)" \
      'BEGIN{printf "  %s: time x%.2f pymupdf, x%.2f qpdf, x%.2f mutool; memory x%.2f, x%.2f, x%.2f\n", l, p, q, m, mp, mq, mm}'
  done
  for tool in comments csv; do
    awk -v t="$tool" -v p="$(ratio "t-$tool" t-pycsv 1)" -v m="$(ratio "t-$tool" t-pycsv 2)" \
      'BEGIN{printf "  %s: time x%.2f pymupdf_csv, memory x%.2f\n", t, p, m}'
  done
  per_comment_us[$key]=$(awk -v s="$(median t-connectors-single 1)" -v n="$comments" 'BEGIN{print s*1e6/n}')
  per_comment_kib[$key]=$(awk -v k="$(median t-connectors-single 2)" -v n="$comments" 'BEGIN{print k/n}')
done

echo "== cost per comment, connectors-single (against 500 x 20)"
for key in 500x20 2000x20 25x400 5x2000; do
  awk -v k="$key" -v u="${per_comment_us[$key]}" -v m="${per_comment_kib[$key]}" \
    -v u0="${per_comment_us[500x20]}" -v m0="${per_comment_kib[500x20]}" \
    'BEGIN{printf "  %-8s %6.0f us (x%.2f)  %6.1f KiB (x%.2f)\n", k, u, u/u0, m, m/m0}'
done
