#!/usr/bin/env bash
# Cross-builds everything for Windows with MinGW-w64, 64-bit ("windows"
# preset) and 32-bit ("windows-x86"), each with wxWidgets from the cache that
# scripts/build-wx-msw.sh fills, and packs each into a zip. Then, where Wine
# can run the build, on a virtual display: the test programs through ctest
# (window tests included), cv1.exe against the simulated bridge library
# beside it (and not one planted in the current directory, nor the other
# bitness's), and ZorvanC_V1.exe until its window shows the converter's
# version in its title.
# Usage: test-windows.sh [x64] [x86]   (default: both)
# Skips with a message what it lacks the tools for.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

skip() {
  echo "Windows build skipped: $1"
  exit 0
}

# The window tests and the program need a display; the whole run gets one.
if [ -z "${CV1_WINDOWS_TEST_DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null 2>&1 || skip "xvfb-run is not installed (Debian package xvfb)"
  exec env CV1_WINDOWS_TEST_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
export CV1_WINE_KEEP_DISPLAY=1

failed=0
fail() {
  echo "FAILED: $1"
  failed=1
}

# Imports of a Windows program or library that are not part of Windows: the
# compiler's runtime must be linked in, not shipped beside it.
check_static() {
  local objdump=$1 file=$2 foreign
  foreign=$("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p' | grep -Ei '^(libstdc|libgcc|libwinpthread|libwx|wx)' || true)
  if [ -n "$foreign" ]; then
    fail "$(basename "$file") needs DLLs that Windows does not have: $foreign"
  else
    echo "ok: $(basename "$file") imports only Windows' own DLLs"
  fi
}

# Waits (bounded) for a window whose title holds $1; prints its id.
find_window() {
  local pattern attempt
  pattern=$(printf '%s' "$1" | sed 's/[][\\.*^$()+?{}|]/\\&/g')
  for attempt in $(seq 1 120); do
    if xdotool search --name "$pattern" 2>/dev/null | head -n1 | grep .; then
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# Starts ZorvanC_V1.exe on a simulated converter and expects the title to
# show the caption cv1.exe reports for the same model, then takes a picture
# when ImageMagick's import is there.
check_window_program() {
  local app=$1 model=$2 screenshots=$3 caption pid window
  if ! caption=$(cd "$app" && CV1_SIM=$model "$wine" ./cv1.exe --bridge vendor status --json 2>/dev/null |
    sed -n 's/.*"caption":"\([^"]*\)".*/\1/p') || [ -z "$caption" ]; then
    fail "cv1.exe did not report the caption of the simulated $model"
    return
  fi
  (cd "$app" && exec "$wine" ./ZorvanC_V1.exe --bridge "sim:$model" >/dev/null 2>&1) &
  pid=$!
  if window=$(find_window "$caption"); then
    echo "ok: ZorvanC_V1.exe --bridge sim:$model shows \"$(xdotool getwindowname "$window")\""
    if command -v import >/dev/null 2>&1; then
      mkdir -p "$screenshots"
      import -window "$window" "$screenshots/ZorvanC_V1-$model.png" 2>/dev/null || true
    fi
  else
    fail "no window titled \"$caption\" appeared for ZorvanC_V1.exe --bridge sim:$model"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -p >/dev/null 2>&1 </dev/null || true
}

# cv1.exe finds the simulated library beside it under this build's name, not
# under the other bitness's name, and not in the current directory.
check_library_loading() {
  local build=$1 vendor=$2 other=$3 check=$build/vendor-check output
  rm -rf "$check"
  mkdir -p "$check/beside" "$check/alone" "$check/planted" "$check/elsewhere" "$check/othername"
  cp "$build/src/cli/cv1.exe" "$build/sim/$vendor" "$check/beside/"
  cp "$build/src/cli/cv1.exe" "$check/alone/"
  cp "$build/sim/$vendor" "$check/planted/"
  cp "$build/src/cli/cv1.exe" "$check/othername/"
  cp "$build/sim/$vendor" "$check/othername/$other"

  local emulator_caption="Zorvan USB V2.10   <V01.02.0A.00.00.>"
  if output=$(cd "$check/elsewhere" && CV1_SIM=emulator "$wine" ../beside/cv1.exe --bridge vendor status --json 2>&1); then
    case $output in
      *"\"caption\":\"$emulator_caption\""*'"model":"DP Emulator"'*) echo "ok: $vendor beside cv1.exe answers as the DP Emulator" ;;
      *) fail "cv1.exe --bridge vendor status did not report the DP Emulator caption: $output" ;;
    esac
  else
    fail "cv1.exe --bridge vendor status failed with $vendor beside it: $output"
  fi

  # Only this build's name counts: a library under the other bitness's name
  # beside the program is not loaded.
  if output=$(cd "$check/othername" && "$wine" ./cv1.exe --bridge vendor status 2>&1); then
    fail "cv1.exe answered with only $other beside it: $output"
  else
    case $output in
      *"no bridge answers"*) echo "ok: cv1.exe ignores $other, the other bitness's library" ;;
      *) fail "cv1.exe with only $other did not say that no bridge answers: $output" ;;
    esac
  fi

  # The planted copy is a working bridge library when named by its path ...
  if ! (cd "$check/planted" && "$wine" ../alone/cv1.exe --bridge "lib:./$vendor" status >/dev/null 2>&1); then
    fail "the planted $vendor does not work even by its path, so the next check would prove nothing"
  fi
  # ... but the bare name never reaches it in the current directory.
  if output=$(cd "$check/planted" && "$wine" ../alone/cv1.exe --bridge vendor status 2>&1); then
    fail "cv1.exe loaded $vendor from the current directory: $output"
  else
    case $output in
      *"no bridge answers"*) echo "ok: $vendor planted in the current directory is not loaded" ;;
      *) fail "cv1.exe without a bridge library did not say that no bridge answers: $output" ;;
    esac
  fi

  # Names beyond the ANSI code page reach the program intact, as file and as
  # library names.
  local unicode="$check/Prüfung 測試"
  mkdir -p "$unicode"
  cp "$build/sim/$vendor" "$unicode/"
  if (cd "$unicode" && "$wine" ../beside/cv1.exe edid generate Default -o "显示器.bin" >/dev/null 2>&1) &&
    [ "$(stat -c %s "$unicode/显示器.bin" 2>/dev/null)" = 256 ]; then
    echo "ok: cv1.exe writes an EDID file under a non-ASCII name"
  else
    fail "cv1.exe did not write 显示器.bin in a non-ASCII folder"
  fi
  if output=$(cd "$check/elsewhere" && "$wine" ../beside/cv1.exe --bridge "lib:$("$wine" winepath -w "$unicode/$vendor" 2>/dev/null)" status 2>&1); then
    echo "ok: cv1.exe loads a bridge library from a non-ASCII folder"
  else
    fail "cv1.exe could not load $vendor from a non-ASCII folder: $output"
  fi
}

# arch: x64 or x86
test_build() {
  local arch=$1 triplet preset build vendor other zip_suffix started built
  case $arch in
    x64) triplet=x86_64-w64-mingw32 preset=windows build=$root/build-windows vendor=CH341DLLA64.DLL other=CH341DLL.DLL zip_suffix=win64 ;;
    x86) triplet=i686-w64-mingw32 preset=windows-x86 build=$root/build-windows-x86 vendor=CH341DLL.DLL other=CH341DLLA64.DLL zip_suffix=win32 ;;
    *)
      fail "unknown Windows build '$arch' (use x64 or x86)"
      return
      ;;
  esac
  if ! command -v "$triplet-g++-posix" >/dev/null 2>&1 && ! command -v "$triplet-g++" >/dev/null 2>&1; then
    echo "== Windows $arch skipped: the MinGW-w64 compiler $triplet-g++ is not installed"
    return
  fi

  started=$(date +%s)
  echo "== wxWidgets for Windows $arch"
  bash scripts/build-wx-msw.sh "$triplet" || {
    fail "wxWidgets for $triplet could not be built"
    return
  }
  echo "== Windows $arch cross build (MinGW-w64)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" || {
    fail "the Windows $arch build"
    return
  }
  cmake --build --preset "$preset" --target package >/dev/null || fail "packing the Windows $arch zip"
  bash scripts/check-packages.sh "$build"/ZorvanC_V1-*-"$zip_suffix".zip || fail "the Windows $arch zip's content"
  built=$(date +%s)

  for file in "$build/src/gui/ZorvanC_V1.exe" "$build/src/cli/cv1.exe" "$build/sim/$vendor"; do
    check_static "$triplet-objdump" "$file"
  done

  . cmake/wine-env.sh "$build/wineprefix"
  if [ -z "$wine" ]; then
    echo "== Windows $arch built but not run: Wine is not installed (Debian package wine64)"
    return
  fi
  wineserver=$(command -v "$(dirname "$wine")/wineserver" || command -v wineserver || echo /usr/lib/wine/wineserver)
  mkdir -p "$WINEPREFIX"
  # Every test is a Wine process of its own; a server that stays up between
  # them saves a few seconds per test. Its output is detached, or it would
  # hold this script's output open.
  "$wineserver" -p >/dev/null 2>&1 </dev/null || true
  "$wine" wineboot --init >/dev/null 2>&1 || true
  if ! "$wine" "$build/src/cli/cv1.exe" --help >/dev/null 2>&1; then
    "$wineserver" -k >/dev/null 2>&1 || true
    if [ "$arch" = x86 ]; then
      echo "== Windows x86 built but not run: this machine's Wine cannot start 32-bit programs"
      echo "   (that needs Debian's wine32:i386 package and a kernel that runs 32-bit programs)"
    else
      fail "Wine cannot start the 64-bit cv1.exe"
    fi
    return
  fi

  echo "== Windows $arch tests under Wine ($("$wine" --version))"
  # Now and then Wine fails to start one of many programs launched at once
  # (the test ends at once, without a line of output). Tests that failed are
  # run once more, one at a time, with their output; a real failure fails
  # again.
  if ! ctest --preset "$preset" -j "$(nproc)"; then
    echo "== running the failed Windows $arch tests once more, one at a time"
    ctest --preset "$preset" --rerun-failed --output-on-failure || fail "Windows $arch tests under Wine"
  fi

  echo "== Windows $arch: cv1.exe with the simulated $vendor"
  check_library_loading "$build" "$vendor" "$other"

  echo "== Windows $arch: ZorvanC_V1.exe on screen"
  if command -v xdotool >/dev/null 2>&1; then
    local app=$build/app
    rm -rf "$app"
    mkdir -p "$app"
    cp "$build/src/gui/ZorvanC_V1.exe" "$build/src/cli/cv1.exe" "$build/sim/$vendor" "$app/"
    for model in emulator split; do
      check_window_program "$app" "$model" "$build/screenshots"
    done
  else
    fail "xdotool is not installed, so the window program cannot be found on screen"
  fi
  "$wineserver" -k >/dev/null 2>&1 || true
  echo "== Windows $arch: build $((built - started)) s, Wine tests and checks $(($(date +%s) - built)) s"
}

builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(x64 x86)
for arch in "${builds[@]}"; do
  test_build "$arch"
done
exit $failed
