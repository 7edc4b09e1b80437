#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, headless and quiet.
# Usage: wine-run.sh PREFIX_DIR PROGRAM [ARGS...]
#
# Now and then, on a loaded machine, Wine fails to start a program at all: it
# ends at once without a byte of output. Only that is run once more; a
# program that said anything and failed has failed. Each such rerun is
# written as a line to $CV1_RERUN_LOG (when set), so the run's summary shows
# it, and a program that fails to start twice fails.
set -euo pipefail

. "$(dirname "$0")/wine-env.sh" "$1"
shift
if [ -z "$wine" ]; then
  echo "wine-run.sh: Wine is not installed (Debian package wine64)" >&2
  exit 127
fi
mkdir -p "$WINEPREFIX"

output=$(mktemp)
trap 'rm -f "$output"' EXIT
# The program's output goes to the terminal (or ctest) as it comes and is
# kept, so that an empty run can be told from a failing one.
run_once() {
  local status=0
  "$wine" "$@" 2>&1 | tee "$output" || status=${PIPESTATUS[0]}
  return "$status"
}

status=0
run_once "$@" || status=$?
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
  if [ -n "${CV1_RERUN_LOG:-}" ]; then
    echo "Wine did not start $(basename "$1") ${*:2} (exit $status, no output); run again" >>"$CV1_RERUN_LOG"
  fi
  echo "wine-run.sh: Wine did not start $(basename "$1") (exit $status, no output); running it once more" >&2
  status=0
  run_once "$@" || status=$?
  if [ "$status" -ne 0 ] && [ ! -s "$output" ] && [ -n "${CV1_RERUN_LOG:-}" ]; then
    echo "Wine did not start $(basename "$1") ${*:2} again (exit $status); failed" >>"$CV1_RERUN_LOG"
  fi
fi
exit "$status"
