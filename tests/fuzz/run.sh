#!/usr/bin/env bash
# Runs the fuzz targets of the `fuzz` preset on their seed corpora.
#
#   tests/fuzz/run.sh [SECONDS [TARGET...]]
#
# Each target runs SECONDS (default 60), at most $FUZZ_JOBS (default 4) at a
# time, each on one core; what they find grows their corpora in
# build-fuzz/corpus/TARGET, findings land in build-fuzz/findings/TARGET and
# the logs in build-fuzz/logs. Fails when a target found anything.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ANNOTIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_comments fuzz_summary fuzz_csv fuzz_reader fuzz_rich_text fuzz_png fuzz_settings fuzz_layouts)
jobs=${FUZZ_JOBS:-4}

# Seeds: the sample, the hostile inputs, and the shared corpus of real
# annotated files when it is beside the repository (small ones only: large
# seeds slow every mutation down).
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{pdf,summary,rich_text,png,settings,layouts}
cp "$root"/samples/*.pdf "$seeds/pdf/"
python3 "$root/tests/hostile/make_hostile.py" --seeds "$seeds/pdf"
if [ -d "$root/../shared/corpus" ]; then
  find "$root/../shared/corpus" -name '*.pdf' -size -100k -exec cp {} "$seeds/pdf/" \;
fi
# The summary's first byte picks the layout.
i=0
for f in "$seeds"/pdf/*.pdf; do
  { printf "\\x$(printf %02x $((i % 5)))"; cat "$f"; } > "$seeds/summary/$(basename "$f")"
  i=$((i + 1))
done
printf '<?xml version="1.0"?><body xmlns="http://www.w3.org/1999/xhtml"><p dir="ltr">A <b>bold</b> <span style="color:#FF0000">note</span> &amp; more</p></body>' > "$seeds/rich_text/body.xml"
printf '<body><p>caf&#233; <i>x</i><![CDATA[raw]]></p></body>' > "$seeds/rich_text/small.xml"
cp "$root"/module/resources/icons/*.png "$seeds/png/"
printf '; note\n[Annotix]\nLayout=2\nLineColor=255\n[Annotix\\\\CSV]\nExportItems=0;1;2;\n' > "$seeds/settings/preferences.ini"
printf '[Software\\Annotix\\Editor\\GlobalData]\nCustomColors=3:10203000\n@=1:4100\n' > "$seeds/settings/registry.ini"
cp "$root"/module/resources/ui/*.ui.kz "$seeds/layouts/"
# Dialog templates name their ids as annotix_ui/resource.h does; the reader
# takes the numbers the resource compiler puts in their place.
ids=$(sed -n 's/^#define \(ID[A-Z]_[A-Z0-9_]*\) *\([0-9][0-9]*\)$/s\/\\<\1\\>\/\2\/g;/p' "$root"/module/include/annotix_ui/resource.h)
for f in "$root"/module/resources/dialogs/*.dlg; do
  sed -e "$ids" -e 's/\<IDOK\>/1/; s/\<IDCANCEL\>/2/' "$f" > "$seeds/layouts/$(basename "$f")"
done

seeds_of() {
  case $1 in
    fuzz_comments|fuzz_csv|fuzz_reader) echo pdf ;;
    fuzz_summary) echo summary ;;
    fuzz_rich_text) echo rich_text ;;
    fuzz_png) echo png ;;
    fuzz_settings) echo settings ;;
    fuzz_layouts) echo layouts ;;
  esac
}

mkdir -p "$build/logs"
run_one() {
  local target=$1 corpus=$build/corpus/$1 findings=$build/findings/$1
  mkdir -p "$corpus" "$findings"
  local dict=()
  case $target in fuzz_comments|fuzz_summary|fuzz_csv|fuzz_reader) dict=(-dict="$root/tests/fuzz/pdf.dict") ;; esac
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
  LSAN_OPTIONS=suppressions=$root/tests/sanitizers.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  nice -n 10 "$build/tests/fuzz/$target" "$corpus" "$seeds/$(seeds_of "$target")" "${dict[@]}" \
    -max_total_time="$seconds" -max_len=200000 -timeout=60 -rss_limit_mb=3072 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$build/logs/$target.log" 2>&1
}

status=0
pids=()
names=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_one "$target" &
  pids+=($!)
  names+=("$target")
done
for i in "${!pids[@]}"; do
  target=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$' || echo '?')
    echo "ok   $target: $runs runs in ${seconds}s, nothing found"
  else
    echo "FAIL $target: see $build/logs/$target.log and $build/findings/$target"
    grep -m1 -E 'ERROR|runtime error|fuzz:' "$build/logs/$target.log" || tail -5 "$build/logs/$target.log"
    status=1
  fi
done
exit $status
