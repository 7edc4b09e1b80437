#!/usr/bin/env bash
# Cross-builds cv1.exe, the simulated bridge library CH341DLL.DLL and the tests
# for 64-bit Windows with MinGW-w64, and runs them under Wine: the test
# programs through ctest, then cv1.exe against the simulated library found
# beside it, and once more with the library planted only in the current
# directory, where it must not be loaded. Skips with a message when MinGW-w64
# or Wine is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)

skip() {
  echo "Windows build skipped: $1"
  exit 0
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 ||
  command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 ||
  skip "the MinGW-w64 cross compiler is not installed (Debian package g++-mingw-w64-x86-64)"

build=$root/build-windows
. cmake/wine-env.sh "$build/wineprefix"
[ -n "$wine" ] || skip "Wine is not installed (Debian package wine64)"
wineserver=""
for candidate in "$(dirname "$wine")/wineserver" wineserver /usr/lib/wine/wineserver; do
  if command -v "$candidate" >/dev/null 2>&1; then
    wineserver=$(command -v "$candidate")
    break
  fi
done

echo "== Windows cross build (MinGW-w64)"
cmake --preset windows >/dev/null
cmake --build --preset windows
built=$(date +%s)

mkdir -p "$WINEPREFIX"
stop_wineserver() { [ -n "$wineserver" ] && "$wineserver" -k >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT
# Every test is a Wine process of its own; a server that stays up between them
# saves a few seconds per test. Its output is detached, or it would hold this
# script's output open.
if [ -n "$wineserver" ]; then
  "$wineserver" -p >/dev/null 2>&1 </dev/null || true
fi
"$wine" wineboot --init >/dev/null 2>&1 || true

failed=0
fail() {
  echo "FAILED: $1"
  failed=1
}

echo "== Windows tests under Wine ($("$wine" --version))"
# Now and then Wine fails to start one of many programs launched at once (the
# test ends at once, without a line of output). Tests that failed are run once
# more, one at a time, with their output; a real failure fails again.
if ! ctest --preset windows -j "$(nproc)"; then
  echo "== running the failed Windows tests once more, one at a time"
  ctest --preset windows --rerun-failed --output-on-failure || fail "Windows tests under Wine"
fi

echo "== cv1.exe with the simulated CH341DLL.DLL"
check=$build/vendor-check
rm -rf "$check"
mkdir -p "$check/beside" "$check/alone" "$check/planted" "$check/elsewhere"
cp "$build/src/cli/cv1.exe" "$build/sim/CH341DLL.DLL" "$check/beside/"
cp "$build/src/cli/cv1.exe" "$check/alone/"
cp "$build/sim/CH341DLL.DLL" "$check/planted/"

emulator_caption="Zorvan USB V2.10   <V01.02.0A.00.00.>"

# The library beside the program is found from any current directory.
if output=$(cd "$check/elsewhere" && CV1_SIM=emulator "$wine" ../beside/cv1.exe --bridge vendor status --json 2>&1); then
  echo "$output"
  case $output in
    *"\"caption\":\"$emulator_caption\""*'"model":"DP Emulator"'*) echo "ok: CH341DLL.DLL beside cv1.exe answers as the DP Emulator" ;;
    *) fail "cv1.exe --bridge vendor status did not report the DP Emulator caption" ;;
  esac
else
  echo "$output"
  fail "cv1.exe --bridge vendor status failed with CH341DLL.DLL beside it"
fi

# The planted copy is a working bridge library when named by its path ...
if ! (cd "$check/planted" && "$wine" ../alone/cv1.exe --bridge lib:./CH341DLL.DLL status >/dev/null 2>&1); then
  fail "the planted CH341DLL.DLL does not work even by its path, so the next check would prove nothing"
fi
# ... but the bare name never reaches it in the current directory.
if output=$(cd "$check/planted" && "$wine" ../alone/cv1.exe --bridge vendor status 2>&1); then
  echo "$output"
  fail "cv1.exe loaded CH341DLL.DLL from the current directory"
else
  echo "$output"
  case $output in
    *"no bridge answers"*) echo "ok: CH341DLL.DLL planted in the current directory is not loaded" ;;
    *) fail "cv1.exe without a bridge library did not say that no bridge answers" ;;
  esac
fi

# Names beyond the ANSI code page reach the program intact, as file and as
# library names.
unicode="$check/Prüfung 測試"
mkdir -p "$unicode"
cp "$build/sim/CH341DLL.DLL" "$unicode/"
if (cd "$unicode" && "$wine" ../beside/cv1.exe edid generate Default -o "显示器.bin" >/dev/null 2>&1) &&
  [ "$(stat -c %s "$unicode/显示器.bin" 2>/dev/null)" = 256 ]; then
  echo "ok: cv1.exe writes an EDID file under a non-ASCII name"
else
  fail "cv1.exe did not write 显示器.bin in a non-ASCII folder"
fi
if output=$(cd "$check/elsewhere" && "$wine" ../beside/cv1.exe --bridge "lib:$("$wine" winepath -w "$unicode/CH341DLL.DLL" 2>/dev/null)" status 2>&1); then
  echo "ok: cv1.exe loads a bridge library from a non-ASCII folder"
else
  echo "$output"
  fail "cv1.exe could not load CH341DLL.DLL from a non-ASCII folder"
fi

finished=$(date +%s)
echo "== Windows build $((built - started)) s, Wine tests and checks $((finished - built)) s"
exit $failed
