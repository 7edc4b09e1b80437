#!/usr/bin/env bash
# Cross-builds for Windows with MinGW-w64 and tests the builds under Wine:
#   x64  everything ("windows" preset), with wxWidgets from the cache that
#        scripts/build-wx-msw.sh fills, packed into a zip; then on a virtual
#        display the test programs through ctest (window tests included),
#        cv1.exe against the simulated bridge library beside it (and not one
#        planted in the current directory, nor the other bitness's), and
#        ZorvanC_V1.exe until its window shows the converter's version; then
#        the installer, made, checked, installed, run, upgraded and removed
#        under Wine (scripts/test-msi.sh).
#   x86  cv1.exe and the simulated CH341DLL.DLL ("windows-x86" preset): that
#        they link the runtime in and that the library exports the vendor's
#        undecorated stdcall names; where this machine's Wine runs 32-bit
#        programs, cv1.exe against the library as for x64. The 32-bit window
#        program needs a 32-bit wxWidgets, which only a release builds
#        (scripts/pack-windows-release.sh).
# Usage: test-windows.sh [x64] [x86]   (default: both)
# Outside CI a missing tool skips with a message; in CI (CI=true) it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAILED: Windows build not possible in CI: $1"
    exit 1
  fi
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
  local objdump=$1 file=$2 imports foreign
  # A program that is not there, or that objdump cannot read, imports
  # nothing it could name: that is a failure, not a pass.
  if ! imports=$("$objdump" -p "$file" 2>&1); then
    fail "$(basename "$file") could not be read ($imports)"
    return
  fi
  foreign=$(sed -n 's/^\s*DLL Name: //p' <<<"$imports" | grep -Ei '^(libstdc|libgcc|libwinpthread|libwx|wx)' || true)
  if [ -n "$foreign" ]; then
    fail "$(basename "$file") needs DLLs that Windows does not have: $foreign"
  else
    echo "ok: $(basename "$file") imports only Windows' own DLLs"
  fi
}

. scripts/find-window.sh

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

# Says whether this machine's Wine runs the build: only a cv1.exe that prints
# its usage counts (some Wine installations start a program of the other
# bitness, print nothing and exit 0).
wine_runs() {
  local build=$1 usage
  usage=$("$wine" "$build/src/cli/cv1.exe" --help 2>&1 || true)
  [[ $usage == *"Usage:"* ]]
}

# Finds Wine for a build and starts its server; sets $wine and $wineserver.
start_wine() {
  local build=$1
  . cmake/wine-env.sh "$build/wineprefix"
  [ -n "$wine" ] || return 1
  wineserver=$(command -v "$(dirname "$wine")/wineserver" || command -v wineserver || echo /usr/lib/wine/wineserver)
  mkdir -p "$WINEPREFIX"
  # Every test is a Wine process of its own; a server that stays up between
  # them saves a few seconds per test. Its output is detached, or it would
  # hold this script's output open.
  "$wineserver" -p >/dev/null 2>&1 </dev/null || true
  "$wine" wineboot --init >/dev/null 2>&1 || true
  # The window program started in its own folder works in Documents, which
  # Wine links to this machine's home folder; a folder of the prefix instead.
  local documents=$WINEPREFIX/drive_c/users/$(id -un)/Documents
  if [ -L "$documents" ]; then rm "$documents" && mkdir "$documents"; fi
  # The virtual display has no window manager. Wine waits for one to
  # acknowledge every window it shows or hides, up to a timeout each time,
  # which was most of the window tests' time; windows it manages itself are
  # shown and hidden at once. (The guide's pictures, taken with a window
  # manager, set this back.)
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
}

mingw_compiler() {
  command -v "$1-g++-posix" >/dev/null 2>&1 || command -v "$1-g++" >/dev/null 2>&1
}

# libdisplay-info, SQLite and libpq for the target $1, built or taken from
# their caches; a failure is said, and the function fails.
windows_libraries() {
  bash scripts/build-libdisplay-info.sh "$1" || {
    fail "libdisplay-info for $1 could not be built"
    return 1
  }
  bash scripts/build-database-libs.sh "$1" || {
    fail "SQLite and libpq for $1 could not be built"
    return 1
  }
}

test_x64() {
  local triplet=x86_64-w64-mingw32 build=$root/build-windows started=$SECONDS built
  mingw_compiler "$triplet" || skip "the MinGW-w64 compiler $triplet-g++ is not installed (Debian package g++-mingw-w64-x86-64)"

  echo "== wxWidgets and libdisplay-info for Windows x64"
  bash scripts/build-wx-msw.sh "$triplet" || {
    fail "wxWidgets for $triplet could not be built"
    return
  }
  windows_libraries "$triplet" || return 0
  echo "== Windows x64 cross build (MinGW-w64)"
  cmake --preset windows >/dev/null
  cmake --build --preset windows || {
    fail "the Windows x64 build"
    return
  }
  cmake --build --preset windows --target package >/dev/null || fail "packing the Windows x64 zip"
  bash scripts/check-packages.sh "$build"/ZorvanC_V1-*-win64.zip || fail "the Windows x64 zip's content"
  for file in "$build/src/gui/ZorvanC_V1.exe" "$build/src/cli/cv1.exe" "$build/sim/CH341DLLA64.DLL"; do
    check_static "$triplet-objdump" "$file"
  done
  built=$SECONDS

  start_wine "$build" || skip "Wine is not installed (Debian package wine64)"
  if ! wine_runs "$build"; then
    fail "Wine ($("$wine" --version 2>&1)) cannot run the 64-bit cv1.exe: it did not print its usage"
    return
  fi
  echo "== Windows x64 tests under Wine ($("$wine" --version)): Wine runs the 64-bit cv1.exe"
  # Twice as many at once as there are cores, as a test under Wine spends
  # most of its time waiting on Wine's server, not computing; but no more
  # than six, since that one server serves them all (sixteen at once took
  # four times as long as six on an 8-core machine).
  local jobs=$(($(nproc) * 2))
  [ "$jobs" -le 6 ] || jobs=6
  # The records' tests write to a PostgreSQL server the Linux side runs, on
  # loopback, as the stations of a line write to theirs.
  local records_server
  records_server=$(mktemp -d)
  chmod 755 "$records_server"
  if bash tests/records/postgres_server.sh init "$records_server/server" &&
    bash tests/records/postgres_server.sh start "$records_server/server" >/dev/null; then
    CV1_TEST_POSTGRES_URI=$(bash tests/records/postgres_server.sh tcp "$records_server/server") \
      ctest --preset windows -j "$jobs" || fail "Windows x64 tests under Wine"
    bash tests/records/postgres_server.sh stop "$records_server/server" || true
  else
    fail "the PostgreSQL server for the records' tests did not start"
  fi
  rm -rf "$records_server"

  echo "== Windows x64: cv1.exe with the simulated CH341DLLA64.DLL"
  check_library_loading "$build" CH341DLLA64.DLL CH341DLL.DLL

  echo "== Windows x64: ZorvanC_V1.exe on screen"
  if command -v xdotool >/dev/null 2>&1; then
    local app=$build/app model
    rm -rf "$app"
    mkdir -p "$app"
    cp "$build/src/gui/ZorvanC_V1.exe" "$build/src/cli/cv1.exe" "$build/sim/CH341DLLA64.DLL" "$app/"
    for model in emulator split; do
      check_window_program "$app" "$model" "$build/screenshots"
    done
  else
    fail "xdotool is not installed, so the window program cannot be found on screen"
  fi
  "$wineserver" -k >/dev/null 2>&1 || true
  bash scripts/test-msi.sh "$build" || fail "the Windows x64 installer"
  echo "== Windows x64: build $((built - started)) s, Wine tests and checks $((SECONDS - built)) s"
}

# The entry points a program calls in the vendor's 32-bit library, which
# exports them by their plain names although they are __stdcall.
vendor_entry_points=(CH341OpenDevice CH341CloseDevice CH341GetVerIC CH341SetStream CH341StreamI2C
  CH341GetInput CH341SetOutput CH341SetDeviceNotify)

check_exports() {
  local objdump=$1 file=$2 exports name missing=()
  exports=$("$objdump" -p "$file" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p')
  for name in "${vendor_entry_points[@]}"; do
    grep -Eq "\] $name\$" <<<"$exports" || missing+=("$name")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    fail "$(basename "$file") does not export by plain name: ${missing[*]} (exports: $(grep -o '\] .*' <<<"$exports" | tr '\n' ' '))"
  else
    echo "ok: $(basename "$file") exports the vendor's entry points by their plain names"
  fi
}

test_x86() {
  local triplet=i686-w64-mingw32 build=$root/build-windows-x86 started=$SECONDS built
  mingw_compiler "$triplet" || skip "the MinGW-w64 compiler $triplet-g++ is not installed (Debian package g++-mingw-w64-i686)"

  windows_libraries "$triplet" || return 0
  echo "== Windows x86 cross build of cv1.exe and CH341DLL.DLL (MinGW-w64)"
  cmake --preset windows-x86 >/dev/null
  cmake --build --preset windows-x86 || {
    fail "the Windows x86 build"
    return
  }
  for file in "$build/src/cli/cv1.exe" "$build/sim/CH341DLL.DLL"; do
    check_static "$triplet-objdump" "$file"
  done
  check_exports "$triplet-objdump" "$build/sim/CH341DLL.DLL"
  built=$SECONDS

  start_wine "$build" || skip "Wine is not installed (Debian package wine64)"
  if wine_runs "$build"; then
    echo "== Windows x86: Wine runs the 32-bit cv1.exe; cv1.exe with the simulated CH341DLL.DLL"
    check_library_loading "$build" CH341DLL.DLL CH341DLLA64.DLL
  else
    echo "== Windows x86 built but NOT RUN: this machine's Wine does not run 32-bit programs"
    echo "   (cv1.exe --help printed no usage; running them needs Debian's wine32:i386"
    echo "   and a kernel that runs 32-bit programs)"
  fi
  "$wineserver" -k >/dev/null 2>&1 || true
  echo "== Windows x86: build $((built - started)) s, checks $((SECONDS - built)) s"
}

builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(x64 x86)
for arch in "${builds[@]}"; do
  case $arch in
    x64) test_x64 ;;
    x86) test_x86 ;;
    *) fail "unknown Windows build '$arch' (use x64 or x86)" ;;
  esac
done
exit $failed
