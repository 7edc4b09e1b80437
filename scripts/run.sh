#!/usr/bin/env bash
# Installs, builds and starts ZorvanC_V1 on the simulated "DP Emulator". Extra
# arguments go to the program (for example --bridge sim:split).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--bridge sim:emulator)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here, so the window cannot open; showing the same converter through cv1 instead."
  exec build/src/cli/cv1 "${args[@]}" status
fi
exec build/src/gui/ZorvanC_V1 "${args[@]}"
