#!/usr/bin/env bash
# Installs, builds and runs every test: the Linux tests (GUI ones on a virtual
# display), the Debian package's content, the tests again under the
# sanitizers with a short run of every fuzz target and, when the cross tool
# chains are there, the Windows builds under Wine. Prints how long each stage
# took at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

times=()
stage() {
  local name=$1 started=$SECONDS
  shift
  echo "== $name"
  "$@"
  times+=("$(printf '%-22s %5d s' "$name" $((SECONDS - started)))")
}
trap 'printf "%s\n" "" "Stage times:" "${times[@]}"' EXIT

stage "install" bash scripts/install-deps.sh
stage "build" bash scripts/build.sh
stage "tests" env NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --preset default --output-on-failure
package() {
  rm -f build/*.deb
  cmake --build --preset default --target package >/dev/null
  bash scripts/check-packages.sh build/*.deb
}
stage "package" package
stage "asan build and tests" bash scripts/test-sanitizers.sh asan
stage "fuzz smoke runs" bash scripts/test-sanitizers.sh fuzz
stage "tsan build and tests" bash scripts/test-sanitizers.sh tsan
if [ -f scripts/test-windows.sh ]; then
  stage "windows" bash scripts/test-windows.sh
fi
