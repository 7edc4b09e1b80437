#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, headless and quiet.
# Usage: wine-run.sh PREFIX_DIR PROGRAM [ARGS...]
set -euo pipefail

. "$(dirname "$0")/wine-env.sh" "$1"
shift
if [ -z "$wine" ]; then
  echo "wine-run.sh: Wine is not installed (Debian package wine64)" >&2
  exit 127
fi
mkdir -p "$WINEPREFIX"
exec "$wine" "$@"
