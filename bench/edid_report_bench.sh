#!/usr/bin/env bash
# The EDID report of the whole shared corpus in one `cv1 edid info` call: the
# CPU time it takes (user and system), as text and as JSON, best of five.
#
# Usage: bench/edid_report_bench.sh [CV1] [CORPUS]
#   CV1      the cv1 program (default build/src/cli/cv1)
#   CORPUS   the folder of raw EDIDs (default ../shared/edid-corpus)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cv1=${1:-$root/build/src/cli/cv1}
corpus=${2:-$root/../shared/edid-corpus}
mapfile -t files < <(find "$corpus" -maxdepth 1 -type f ! -name '*.md' | sort)
echo "${#files[@]} EDIDs from $corpus"
times=$(mktemp)
trap 'rm -f "$times"' EXIT
for form in text json; do
  flag=()
  [ "$form" = json ] && flag=(--json)
  best=""
  for _ in 1 2 3 4 5; do
    # Exit 1 (some EDIDs have failures) is the expected outcome here.
    /usr/bin/time -o "$times" -f '%U %S' "$cv1" edid info "${flag[@]}" "${files[@]}" >/dev/null 2>&1 || true
    cpu=$(tail -n 1 "$times" | awk '{ printf "%.2f", $1 + $2 }')
    if [ -z "$best" ] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$cpu; fi
  done
  echo "cv1 edid info ($form): ${best} s CPU"
done
