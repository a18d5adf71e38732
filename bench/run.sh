#!/usr/bin/env bash
# Benchmark of `annotix comments` against peers on the same generated input:
# the PyMuPDF script that reads every comment into a CSV, and a plain qpdf
# rewrite. Prints seconds and peak memory per run, ratios, and the cost per
# comment at two sizes.
#
#   bench/run.sh [PEERS_DIR]     PEERS_DIR: the folder of the peer scripts
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
peers=${1:-$root/../shared/bench}
build=${ANNOTIX_BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

missing=()
python3 -c 'import fitz' 2>/dev/null || missing+=(python3-fitz)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi
bash "$root/scripts/build.sh" >/dev/null

# Prints "seconds peak-MiB" of a command, best of three runs.
measure() {
  local best="" line
  for _ in 1 2 3; do
    /usr/bin/time -o "$work/time" -f '%e %M' "$@" >/dev/null 2>&1 || true
    line=$(tail -n 1 "$work/time")
    if [ -z "$best" ] || awk -v a="${line% *}" -v b="${best% *}" 'BEGIN{exit !(a<b)}'; then best=$line; fi
  done
  awk -v s="${best% *}" -v k="${best#* }" 'BEGIN{printf "%.2f %.0f\n", s, k/1024}'
}

declare -A seconds
for size in "500 20" "2000 20"; do
  set -- $size
  pdf="$work/bench-$1x$2.pdf"
  python3 "$root/bench/make_large.py" "$1" "$2" "$pdf"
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
