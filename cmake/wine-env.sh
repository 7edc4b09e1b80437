# Sourced by the scripts that run the Windows build under Wine: finds Wine and
# sets up a private, quiet, headless Wine whose prefix is the folder given.
# Usage: . cmake/wine-env.sh PREFIX_DIR   -> sets $wine (empty when missing)

wine=""
for candidate in wine wine64 /usr/lib/wine/wine64; do
  if command -v "$candidate" >/dev/null 2>&1; then
    wine=$(command -v "$candidate")
    break
  fi
done

# Wine takes only an absolute prefix. It lives in the build folder so that a
# build never touches the user's own ~/.wine, and deleting the build folder
# removes it.
export WINEPREFIX=${WINEPREFIX:-$(realpath -m "$1")}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: their installers would ask for a download on first start.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
# Command-line programs need no window; without a display Wine cannot open
# one. The window tests ask to keep it.
if [ -z "${CV1_WINE_KEEP_DISPLAY:-}" ]; then
  unset DISPLAY WAYLAND_DISPLAY
fi
