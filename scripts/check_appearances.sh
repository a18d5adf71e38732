#!/usr/bin/env bash
# For every page of every PDF of a folder: the share of pixels (50 dpi,
# grey difference above 60) in which the page form a summary places differs
# from poppler's and from MuPDF's rendering of the page itself, and the
# closer of the two. Exits non-zero when any page is above the limit
# (percent, 0.3 by default) or could not be measured.
#
#   scripts/check_appearances.sh [CORPUS_DIR] [LIMIT]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-$root/../shared/corpus}
limit=${2:-0.3}
build=${ANNOTIX_BUILD_DIR:-$root/build}
annotix=$build/bin/annotix
check=$build/tests/appearance/pixel_check
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bad=0
printf '%-52s %4s %8s %8s %8s\n' file page poppler mupdf closer
for pdf in "$corpus"/*.pdf; do
  name=$(basename "$pdf")
  pages=$(qpdf --show-npages --password= "$pdf" 2>/dev/null) || pages=1
  # The whole document with its empty pages, for pages without comments:
  # their page forms come in page order when no comment list ran over.
  whole="$work/whole.pdf"
  rm -f "$whole"
  "$annotix" --config-dir "$work/config" summarize "$pdf" -o "$whole" --defaults \
    --layout numbers-separate --empty-pages >/dev/null 2>&1
  for ((page = 1; page <= pages; page++)); do
    summary="$work/summary.pdf"
    form=1
    rm -f "$summary"
    "$annotix" --config-dir "$work/config" summarize "$pdf" -o "$summary" --defaults \
      --layout numbers-separate --pages "$page-$page" --empty-pages >/dev/null 2>"$work/err"
    status=$?
    if [ "$status" -eq 8 ] && [ -f "$whole" ] && [ "$("$check" --count "$whole")" -eq "$pages" ]; then
      summary=$whole
      form=$page
    elif [ "$status" -ne 0 ]; then
      printf '%-52s %4s %s\n' "$name" "$page" "no summary: $(head -n 1 "$work/err")"
      # A document that does not permit it gets none, as it should.
      grep -qE 'does not permit|permissions forbid' "$work/err" || bad=1
      continue
    fi
    if ! line=$("$check" "$pdf" "$page" "$summary" "$form"); then
      printf '%-52s %4s %s\n' "$name" "$page" "not measured"
      bad=1
      continue
    fi
    read -r poppler mupdf closer <<<"$line"
    mark=""
    if awk -v c="$closer" -v l="$limit" 'BEGIN { exit !(c > l) }'; then mark="  over $limit"; bad=1; fi
    printf '%-52s %4s %8s %8s %8s%s\n' "$name" "$page" "$poppler" "$mupdf" "$closer" "$mark"
  done
done
exit $bad
