#!/usr/bin/env bash
# Installs, runs, upgrades and removes the Windows installer of a 64-bit
# build under Wine, in a Wine prefix of its own (BUILD_DIR/wineprefix-msi,
# made afresh each run and kept only when something failed):
#   msiexec /i ... /qn           the files, the Start menu shortcut and the
#                                folder on the system PATH are there
#   cv1.exe --bridge sim:emulator status, by its installed path and by name
#                                through the PATH a new process gets
#   ZorvanC_V1.exe               as installed and through the shortcut, until
#                                its window shows; the shortcut's start makes
#                                the operator's folder Documents\ZorvanC_V1
#   a package of a higher version over it: one installation, of that version;
#                                the older one not over the newer
#   msiexec /x ... /qn           folder, shortcut and PATH entry gone; the
#                                operator's folder and its Setting.ini kept
# Makes the build's package (ZorvanC_V1-VERSION-win64.msi, beside the zip)
# with scripts/make-msi.sh and checks what it holds (check-packages.sh), and
# makes the higher one (in BUILD_DIR/msi-test).
# Usage: test-msi.sh [BUILD_DIR]   (default build-windows; needs a display for
# the window, as scripts/test-windows.sh gives it)
# Outside CI a missing tool skips with a message; in CI (CI=true) it fails.
# A package that does not install, run or go away fails everywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-windows}")

skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAILED: the Windows installer cannot be tested in CI: $1"
    exit 1
  fi
  echo "Windows installer test skipped: $1"
  exit 0
}

failed=0
fail() {
  echo "FAILED: $1"
  failed=1
}

command -v wixl >/dev/null 2>&1 && command -v msibuild >/dev/null 2>&1 ||
  skip "wixl or msibuild is not installed (Debian packages wixl and msitools)"
command -v xdotool >/dev/null 2>&1 || skip "xdotool is not installed"
[ -n "${DISPLAY:-}" ] || skip "no display for the window program (run it from scripts/test-windows.sh or xvfb-run)"

echo "== Windows installer: making the packages"
package=$(bash scripts/make-msi.sh "$build") || {
  fail "making the Windows installer"
  exit 1
}
bash scripts/check-packages.sh "$package" || fail "the Windows installer's content"
version=$(msiinfo export "$package" Property | sed -n 's/^ProductVersion\t//p' | tr -d '\r')
IFS=. read -r major minor patch <<<"$version"
newer_version=$major.$minor.$((patch + 1))
mkdir -p "$build/msi-test"
newer=$build/msi-test/ZorvanC_V1-$newer_version-win64.msi
bash scripts/make-msi.sh "$build" --version "$newer_version" --output "$newer" >/dev/null || {
  fail "making the Windows installer of version $newer_version"
  exit 1
}

# A prefix of its own: what one run installs never meets the next run nor the
# other tests. No menu entries on this machine for what Wine installs.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export CV1_WINE_KEEP_DISPLAY=1
export WINEPREFIX=$build/wineprefix-msi
. cmake/wine-env.sh "$WINEPREFIX"
[ -n "$wine" ] || skip "Wine is not installed (Debian package wine64)"
wineserver=$(command -v "$(dirname "$wine")/wineserver" || command -v wineserver || echo /usr/lib/wine/wineserver)
"$wineserver" -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wineserver" -p >/dev/null 2>&1 </dev/null || true
"$wine" wineboot --init >/dev/null 2>&1 || true
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT

folder_windows='C:\Program Files\ZorvanC_V1'
folder=$WINEPREFIX/drive_c/Program\ Files/ZorvanC_V1
# Where Wine puts the Start menu of all users or, as it does for now, of the
# installing user.
start_menus=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
  "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")

msiexec() {
  local action=$1 msi=$2 log=$build/msi-test/msiexec-$1-$(basename "$2" .msi).log
  "$wine" msiexec "$action" "$("$wine" winepath -w "$msi")" /qn /l*v "$("$wine" winepath -w "$log")" >/dev/null 2>&1
}

# The system PATH as a new process sees it (cmd reads its environment as
# Windows builds it from the registry).
new_process_path() { "$wine" cmd /c 'echo %PATH%' 2>/dev/null | tr -d '\r'; }

shortcut() {
  local menu
  for menu in "${start_menus[@]}"; do
    [ -f "$menu/ZorvanC_V1.lnk" ] && echo "$menu/ZorvanC_V1.lnk" && return 0
  done
  return 1
}

installations() {
  "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    grep -cE '^\s+DisplayName\s+REG_SZ\s+ZorvanC_V1$' || true
}

installed_version() {
  "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    awk '/DisplayName +REG_SZ +ZorvanC_V1$/ { found = 1 } found && /DisplayVersion/ { print $3; exit }'
}

. scripts/find-window.sh

check_installed() {
  local what=$1 file path_count failed_before=$failed
  failed=0
  for file in ZorvanC_V1.exe cv1.exe BRIDGE-LIBRARY.txt simulator/CH341DLLA64.DLL docs/guide.md \
    docs/pictures/windows/main-emulator.png; do
    [ -f "$folder/$file" ] || fail "$what: $folder_windows\\$file is missing"
  done
  # The vendor's library is the vendor's: never beside the programs.
  [ ! -e "$folder/CH341DLLA64.DLL" ] || fail "$what: the package put CH341DLLA64.DLL beside the programs"
  if lnk=$(shortcut); then
    grep -qa 'ZorvanC_V1.exe' "$lnk" || fail "$what: the Start menu shortcut does not point at ZorvanC_V1.exe"
  else
    fail "$what: no Start menu shortcut ZorvanC_V1"
  fi
  path_count=$(new_process_path | tr ';' '\n' | grep -cixF "$folder_windows\\" || true)
  [ "$path_count" = 1 ] || fail "$what: the installation folder is $path_count times on the PATH of a new process: $(new_process_path)"
  [ $failed -eq 0 ] && echo "ok: $what: the files in $folder_windows, the Start menu shortcut and the folder once on the PATH"
  [ $failed_before -eq 0 ] || failed=1
}

check_cv1() {
  local output
  if output=$("$wine" "$folder_windows\\cv1.exe" --bridge sim:emulator status 2>&1) && [[ $output == *"DP Emulator"* ]]; then
    echo "ok: the installed cv1.exe --bridge sim:emulator status answers as the DP Emulator"
  else
    fail "the installed cv1.exe --bridge sim:emulator status: $output"
  fi
  # By name only, from a folder of its own: only PATH leads to it.
  if output=$(cd "$WINEPREFIX/drive_c" && "$wine" cmd /c 'cv1.exe --bridge sim:emulator status' 2>&1) &&
    [[ $output == *"DP Emulator"* ]]; then
    echo "ok: cv1.exe through the PATH answers as the DP Emulator"
  else
    fail "cv1.exe by name through the PATH: $output"
  fi
}

stop_window_program() {
  local pid=$1
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  "$wine" taskkill /f /im ZorvanC_V1.exe >/dev/null 2>&1 || true
}

# The installed program on the simulated converter until its window shows the
# caption cv1.exe reports; then through the Start menu shortcut, which starts
# it without arguments: on the vendor's library, which is not there, so its
# window shows the caption without a converter.
check_window_program() {
  local caption pid window lnk
  caption=$("$wine" "$folder_windows\\cv1.exe" --bridge sim:emulator status --json 2>/dev/null |
    sed -n 's/.*"caption":"\([^"]*\)".*/\1/p')
  if [ -z "$caption" ]; then
    fail "the installed cv1.exe did not report the simulated converter's caption"
    return
  fi
  "$wine" "$folder_windows\\ZorvanC_V1.exe" --bridge sim:emulator >/dev/null 2>&1 &
  pid=$!
  if window=$(find_window "$caption"); then
    echo "ok: the installed ZorvanC_V1.exe shows \"$(xdotool getwindowname "$window")\""
  else
    fail "no window titled \"$caption\" appeared for the installed ZorvanC_V1.exe"
  fi
  stop_window_program "$pid"

  lnk=$(shortcut) || return 0
  caption=${caption%%<*}
  caption=${caption%"${caption##*[! ]}"}
  "$wine" start /unix "$lnk" >/dev/null 2>&1 &
  pid=$!
  if window=$(find_window "$caption"); then
    echo "ok: the Start menu shortcut starts ZorvanC_V1.exe: \"$(xdotool getwindowname "$window")\""
  else
    fail "no window titled \"$caption\" appeared for the Start menu shortcut"
  fi
  stop_window_program "$pid"
  # Started in the installation folder, the program works in the operator's.
  if [ -d "$operator_folder" ]; then
    echo "ok: started from the shortcut, ZorvanC_V1.exe made the operator's folder $operator_folder"
  else
    fail "started from the shortcut, ZorvanC_V1.exe made no folder $operator_folder"
  fi
}

# The operator's own folder, where the window program keeps Setting.ini:
# Documents of the user. Wine links Documents to this machine's home; a
# folder of the prefix takes its place, so that what the test makes there
# goes with the prefix.
documents=$("$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v Personal 2>/dev/null |
  tr -d '\r' | sed -n 's/^ *Personal *REG_SZ *//p')
documents_unix=$("$wine" winepath -u "$documents" 2>/dev/null)
[ -n "$documents" ] && [ -n "$documents_unix" ] || skip "Wine names no Documents folder for its user"
documents_unix=${documents_unix%/}
if [ -L "$documents_unix" ]; then
  rm "$documents_unix"
  mkdir "$documents_unix"
fi
operator_folder=$documents_unix/ZorvanC_V1

started=$SECONDS
echo "== Windows installer: msiexec /i $(basename "$package") /qn"
if ! msiexec /i "$package"; then
  fail "msiexec /i $(basename "$package") /qn failed (log: $build/msi-test/)"
  exit 1
fi
check_installed "after installing $version"
[ "$(installed_version)" = "$version" ] || fail "the installed version is $(installed_version), not $version"
check_cv1
check_window_program

echo "== Windows installer: $newer_version over $version"
if ! msiexec /i "$newer"; then
  fail "msiexec /i $(basename "$newer") /qn over $version failed (log: $build/msi-test/)"
  exit 1
fi
count=$(installations)
[ "$count" = 1 ] || fail "after the upgrade $count installations of ZorvanC_V1 are registered, not one"
[ "$(installed_version)" = "$newer_version" ] || fail "after the upgrade the installed version is $(installed_version), not $newer_version"
check_installed "after the upgrade to $newer_version"
[ $failed -eq 0 ] && echo "ok: $newer_version replaced $version: one installation"
# The older package does not go over the newer one.
if msiexec /i "$package"; then
  fail "msiexec /i $(basename "$package") /qn installed $version over $newer_version"
elif [ "$(installations)" = 1 ] && [ "$(installed_version)" = "$newer_version" ]; then
  echo "ok: $version refuses to replace $newer_version"
else
  fail "the refused $version changed the installation: $(installations) installed, version $(installed_version)"
fi

echo "== Windows installer: msiexec /x $(basename "$newer") /qn"
# What the operator recorded there is the operator's, not the package's.
printf '[Config]\r\nHub1Bin=C:\\fw\\hub.bin\r\n' >"$operator_folder/Setting.ini" 2>/dev/null || true
if ! msiexec /x "$newer"; then
  fail "msiexec /x $(basename "$newer") /qn failed (log: $build/msi-test/)"
  exit 1
fi
if [ -f "$operator_folder/Setting.ini" ]; then
  echo "ok: removing the package keeps the operator's $operator_folder/Setting.ini"
else
  fail "removing the package took $operator_folder/Setting.ini with it"
fi
[ ! -e "$folder" ] || fail "after removal $folder_windows is still there: $(ls -R "$folder" | head)"
! lnk=$(shortcut) || fail "after removal the Start menu shortcut is still there: $lnk"
path=$(new_process_path)
! grep -qiF 'ZorvanC_V1' <<<"$path" || fail "after removal the PATH still holds the folder: $path"
[ "$(installations)" = 0 ] || fail "after removal ZorvanC_V1 is still registered as installed"

echo "== Windows installer: without the PATH entry (ADD_TO_PATH=0)"
if "$wine" msiexec /i "$("$wine" winepath -w "$package")" /qn ADD_TO_PATH=0 >/dev/null 2>&1; then
  [ -f "$folder/cv1.exe" ] || fail "with ADD_TO_PATH=0 cv1.exe was not installed"
  path=$(new_process_path)
  ! grep -qiF 'ZorvanC_V1' <<<"$path" || fail "with ADD_TO_PATH=0 the folder is on the PATH: $path"
  msiexec /x "$package" || fail "removing the installation without PATH entry"
else
  fail "msiexec /i $(basename "$package") /qn ADD_TO_PATH=0 failed"
fi

# The prefix takes some 700 MB; it stays only to look into a failure.
if [ $failed -eq 0 ]; then
  echo "ok: the Windows installer installs, runs, upgrades and goes away under Wine"
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
fi
echo "== Windows installer: $((SECONDS - started)) s under Wine"
exit $failed
