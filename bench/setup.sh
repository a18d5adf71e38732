# Sourced by the benchmark scripts: the peers' packages, a fresh build, a
# scratch folder in $work, `corpus` (the peers' generated documents) and
# `measure` ("seconds peak-MiB" of a command, the best of $runs runs).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ANNOTIX_BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

missing=()
/usr/bin/python3 -c 'import fitz' 2>/dev/null || missing+=(python3-fitz)
/usr/bin/python3 -c 'import pikepdf' 2>/dev/null || missing+=(python3-pikepdf)
# The generator embeds this font; without it the documents are lighter.
[ -f /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf ] || missing+=(fonts-liberation2)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
fi
bash "$root/scripts/build.sh" >/dev/null

# corpus PAGES PER_PAGE OUT.pdf: the generated document the peers are run on.
corpus() {
  /usr/bin/python3 "$peers/make_corpus.py" --pages "$1" --per-page "$2" "$3" >/dev/null
}

measure() {
  local best="" line
  for _ in $(seq "${runs:-1}"); do
    /usr/bin/time -o "$work/time" -f '%e %M' "$@" >/dev/null 2>&1 || true
    line=$(tail -n 1 "$work/time")
    if [ -z "$best" ] || awk -v a="${line% *}" -v b="${best% *}" 'BEGIN{exit !(a<b)}'; then best=$line; fi
  done
  awk -v s="${best% *}" -v k="${best#* }" 'BEGIN{printf "%.2f %.0f\n", s, k/1024}'
}
