#!/usr/bin/env bash
# Runs the table of hostile fixtures (cases.tsv) against the annotix
# command: each case in a fresh configuration folder, with its address
# space limited and a CPU-time ceiling many times what any case needs (even
# under sanitizers), so that a run whose cost grows faster than its input
# fails the case instead of holding the machine.
#
#   run_cases.sh ANNOTIX [FIXTURE...]
set -uo pipefail
annotix=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpu_seconds=30
# AddressSanitizer reserves terabytes of address space: a sanitizer build
# runs the table with the CPU ceiling alone. grep reads all it is given:
# under pipefail an early exit would fail the pipe on a SIGPIPE.
limit_memory=1
if ldd "$annotix" 2>/dev/null | grep 'asan' >/dev/null || nm -D "$annotix" 2>/dev/null | grep __asan_init >/dev/null; then
  limit_memory=0
fi

python3 "$here/make_hostile.py" "$work/fixtures" "$@" || exit 1
failed=0
row=0
while IFS=$'\t' read -r fixture command status mib check; do
  case $fixture in ''|'#'*) continue ;; esac
  # Running out of memory needs the limit.
  [ "$limit_memory" = 0 ] && [ "$status" = 14 ] && continue
  pdf="$work/fixtures/$fixture.pdf"
  [ -f "$pdf" ] || continue
  row=$((row + 1))
  out="$work/out-$row-$fixture-$command"
  case $command in
    comments) args=(comments "$pdf") ;;
    csv) args=(csv "$pdf" -o "$out.csv") ;;
    print-summary) args=(print-summary "$pdf" -o "$out.pdf") ;;
    summarize) args=(summarize "$pdf" -o "$out.pdf" --layout connectors-single) ;;
    *) echo "unknown command $command" >&2; exit 1 ;;
  esac
  (
    [ "$limit_memory" = 0 ] || ulimit -v $((mib * 1024))
    ulimit -t $cpu_seconds
    exec "$annotix" --config-dir "$work/config-$row" "${args[@]}"
  ) >"$out.stdout" 2>"$out.stderr"
  got=$?
  problem=""
  if [ "$got" != "$status" ]; then
    problem="exit status $got, expected $status ($(tail -n 1 "$out.stderr"))"
  else
    case $check in
      lines=*)
        lines=$(wc -l <"$out.stdout")
        [ "$lines" = "${check#lines=}" ] || problem="$lines lines on standard output, expected ${check#lines=}" ;;
      qpdf)
        qpdf --check "$out.pdf" >/dev/null 2>&1 || problem="qpdf --check fails on the output" ;;
      none)
        if [ -e "$out.pdf" ] || [ -e "$out.csv" ] || compgen -G "$work/.annotix-*" >/dev/null; then
          problem="something was written"
        elif [ "$(tail -n 1 "$out.stderr")" != "annotix: $pdf: out of memory: the input needs more memory than this process may use" ]; then
          problem="the last line does not say that memory ran out: $(tail -n 1 "$out.stderr")"
        fi ;;
      pdf)
        if ! qpdf --check "$out.pdf" >/dev/null 2>&1; then
          problem="qpdf --check fails on the output"
        elif ! pdftoppm -r 10 -l 3 "$out.pdf" "$work/page" >/dev/null 2>&1; then
          problem="pdftoppm cannot render the output"
        fi ;;
    esac
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $fixture $command: $problem"
    failed=1
  else
    echo "ok   $fixture $command"
  fi
done <"$here/cases.tsv"
exit $failed
