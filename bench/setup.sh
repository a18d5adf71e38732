# Sourced by the benchmark script: the peers' packages, a build, a scratch
# folder in $work and `corpus` (the peers' generated documents).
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
command -v mutool >/dev/null || missing+=(mupdf-tools)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
fi
# A build folder given is used as it is; otherwise the tree is built.
[ -n "${ANNOTIX_BUILD_DIR:-}" ] || bash "$root/scripts/build.sh" >/dev/null

# corpus PAGES PER_PAGE OUT.pdf: the generated document the peers are run on.
corpus() {
  /usr/bin/python3 "$peers/make_corpus.py" --pages "$1" --per-page "$2" "$3" >/dev/null
}
