#!/usr/bin/env bash
# Sets the machine up, builds, and runs the main job on the bundled sample.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ANNOTIX_BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" >/dev/null
sample="$root/samples/review.pdf"
out="$build/review-summary.pdf"
# First-use choices with connector lines on single pages; nothing the user
# chose before is read or changed.
"$build/bin/annotix" summarize "$sample" -o "$out" --defaults --layout connectors-single
echo "Summary of the comments of $sample written to $out"
