#!/usr/bin/env bash
# Installs, builds and runs every test: the Linux tests (GUI ones on a virtual
# display), the Debian package's content and, when the cross tool chains are
# there, the Windows builds under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --preset default --output-on-failure
rm -f build/*.deb
cmake --build --preset default --target package >/dev/null
bash scripts/check-packages.sh build/*.deb
if [ -f scripts/test-windows.sh ]; then
  bash scripts/test-windows.sh
fi
