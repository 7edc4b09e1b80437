#!/usr/bin/env bash
# Builds and packs both Windows zips and installers of a release, each with
# its window program: build-windows/ZorvanC_V1-*-win64.{zip,msi} and
# build-windows-x86-release/ZorvanC_V1-*-win32.{zip,msi}, and checks what they
# hold.
# The 32-bit window program needs wxWidgets built for i686-w64-mingw32, which
# CI does not build; the first run here builds it (10-20 minutes on 2 cores)
# into the same cache as the 64-bit one.
# Tests are CI's job (scripts/test-windows.sh); this script only packs.
set -euo pipefail
cd "$(dirname "$0")/.."

pack() {
  local triplet=$1 preset=$2
  bash scripts/build-wx-msw.sh "$triplet"
  bash scripts/build-libdisplay-info.sh "$triplet"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target package msi
}

pack x86_64-w64-mingw32 windows
pack i686-w64-mingw32 windows-x86-release
packages=(build-windows/ZorvanC_V1-*-win64.{zip,msi} build-windows-x86-release/ZorvanC_V1-*-win32.{zip,msi})
bash scripts/check-packages.sh "${packages[@]}"
ls -l "${packages[@]}"
