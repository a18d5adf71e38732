#!/usr/bin/env bash
# The product as it ships: installed into a temporary prefix (then moved, as
# a copied tree would be) or unpacked from the Debian package, it must run
# the sample on its own, with nothing of the build folder.
#
#   install_check.sh install BUILD_DIR CMAKE
#   install_check.sh package BUILD_DIR CPACK
set -euo pipefail
mode=$1 build=$2 tool=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

case $mode in
  install)
    "$tool" --install "$build" --prefix "$work/prefix" >/dev/null
    mv "$work/prefix" "$work/moved"
    root=$work/moved
    ;;
  package)
    command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing"; exit 77; }
    (cd "$work" && "$tool" --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
    deb=$(ls "$work"/pkg/*.deb)
    depends=$(dpkg-deb -f "$deb" Depends)
    for need in libqpdf fonts-liberation; do
      [[ $depends == *"$need"* ]] || fail "the package does not depend on $need: $depends"
    done
    dpkg-deb -x "$deb" "$work/root"
    [ -f "$work/root/usr/share/doc/annotix/copyright" ] || fail "the package has no copyright file"
    root=$work/root/usr
    ;;
  *) fail "unknown mode $mode" ;;
esac

# Nothing of the tests ships.
strays=$(find "$root" -name '*test*' -o -name '*fake*')
[ -z "$strays" ] || fail "test files installed: $strays"

# Every runpath is relative to its binary: no build folder, no empty entry
# (which the loader reads as the current folder).
while IFS= read -r -d '' file; do
  head -c 4 "$file" | grep -q 'ELF' || continue
  runpath=$(readelf -d "$file" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
  [ -n "$runpath" ] || continue
  IFS=: read -r -a entries <<<"$runpath:"
  for entry in "${entries[@]}"; do
    [[ $entry == '$ORIGIN'* ]] || fail "$file has runpath '$runpath'"
  done
done < <(find "$root" -type f -print0)

mkdir "$work/cwd"
cd "$work/cwd"
run() { env -u LD_LIBRARY_PATH -u LD_PRELOAD "$root/bin/annotix" --config-dir "$work/config" "$@"; }

version=$(run --version)
[[ $version == *"SDK version"* ]] || fail "--version did not load the module: $version"

sample=$root/share/doc/annotix/examples/review.pdf
for layout in connectors-single numbers-separate comments-only; do
  run summarize "$sample" -o "$work/$layout.pdf" --defaults --layout "$layout"
  qpdf --check "$work/$layout.pdf" >/dev/null || fail "$layout: the summary does not pass qpdf --check"
  pdftotext "$work/$layout.pdf" - | grep -q . || fail "$layout: the summary has no text"
done
run csv "$sample" -o "$work/comments.csv" --columns all
[ "$(wc -l <"$work/comments.csv")" -gt 1 ] || fail "the CSV has no rows"
echo "ok: $mode"
