#!/usr/bin/env bash
# Installs, builds and runs every test: the Linux tests (GUI ones on a virtual
# display), the Debian package's content, the tests again under the
# sanitizers with a short run of every fuzz target, and the Windows builds
# under Wine. Prints at the end how long each stage took and every test that
# had to be run again.
set -euo pipefail
cd "$(dirname "$0")/.."

times=()
stage() {
  local name=$1 started=$SECONDS status=0
  shift
  echo "== $name"
  "$@" || status=$?
  times+=("$(printf '%-24s %5d s' "$name" $((SECONDS - started)))$([ $status -eq 0 ] || echo "  FAILED")")
  return $status
}
# Programs that Wine failed to start and that were run once more
# (cmake/wine-run.sh); anything else that fails has failed.
export CV1_RERUN_LOG=$PWD/build/reruns.txt
mkdir -p build
rm -f "$CV1_RERUN_LOG"
summary() {
  printf "%s\n" "" "Stage times:" "${times[@]}" "" "Reruns:"
  if [ -s "$CV1_RERUN_LOG" ]; then sed 's/^/  /' "$CV1_RERUN_LOG"; else echo "  none"; fi
}
trap summary EXIT

stage "install" bash scripts/install-deps.sh
stage "build" bash scripts/build.sh
stage "tests" env NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --preset default --output-on-failure -j "$(nproc)"
# Every scene of the operator's guide still reaches its picture, so the guide
# cannot fall behind the windows unnoticed (pictures: scripts/guide-pictures.sh).
stage "guide scenes" bash scripts/guide-pictures.sh --check linux
package() {
  rm -f build/*.deb
  cmake --build --preset default --target package >/dev/null
  bash scripts/check-packages.sh build/*.deb
}
stage "package" package
stage "asan build and tests" bash scripts/test-sanitizers.sh asan
stage "fuzz smoke runs" bash scripts/test-sanitizers.sh fuzz
stage "tsan build and tests" bash scripts/test-sanitizers.sh tsan
stage "wxWidgets for Windows" bash scripts/build-wx-msw.sh x86_64-w64-mingw32
stage "windows x64" bash scripts/test-windows.sh x64
stage "windows x86" bash scripts/test-windows.sh x86
