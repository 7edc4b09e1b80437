#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, headless and quiet.
# Usage: wine-run.sh PREFIX_DIR PROGRAM [ARGS...]
# The prefix lives in the build folder so that a build never touches the
# user's own ~/.wine, and deleting the build folder removes it.
set -euo pipefail

# Wine takes only an absolute prefix.
prefix=$(realpath -m "$1")
shift

wine=""
for candidate in wine wine64 /usr/lib/wine/wine64; do
  if command -v "$candidate" >/dev/null 2>&1; then
    wine=$(command -v "$candidate")
    break
  fi
done
if [ -z "$wine" ]; then
  echo "wine-run.sh: Wine is not installed (Debian package wine64)" >&2
  exit 127
fi

export WINEPREFIX=${WINEPREFIX:-$prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: their installers would ask for a download on first start.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
# Nothing here needs a window; without a display Wine cannot open one.
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
exec "$wine" "$@"
