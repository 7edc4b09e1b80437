#!/usr/bin/env bash
# Installs, builds and runs every test: the Linux tests (GUI ones on a virtual
# display), the same under sanitizers with a short run of every fuzz target,
# and, when the cross tool chain is there, the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --preset default --output-on-failure
bash scripts/test-sanitizers.sh
if [ -f scripts/test-windows.sh ]; then
  bash scripts/test-windows.sh
fi
