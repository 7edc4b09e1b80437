#!/usr/bin/env bash
# Checks what the packages hold, by their content lists, and that the Debian
# package's programs work from where the package puts them.
# Usage: check-packages.sh PACKAGE...   (.deb or .zip files, as CPack names
# them, and .msi files as scripts/make-msi.sh names them)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)

failed=0
fail() {
  echo "FAILED: $1"
  failed=1
}

# expect LIST WHAT PATH...: every PATH is a line of LIST
expect() {
  local list=$1 what=$2 path
  shift 2
  for path in "$@"; do
    grep -qxF "$path" <<<"$list" || fail "$what lacks $path"
  done
}

check_deb() {
  local deb=$1 list name depends scratch
  name=$(basename "$deb")
  list=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||')
  expect "$list" "$name" \
    /usr/bin/ZorvanC_V1 /usr/bin/cv1 /usr/lib/zorvanc-v1/libcv1sim_vendor.so \
    /usr/share/applications/zorvanc-v1.desktop \
    /usr/share/icons/hicolor/16x16/apps/zorvanc-v1.png /usr/share/icons/hicolor/32x32/apps/zorvanc-v1.png \
    /usr/share/man/man1/cv1.1 /usr/share/man/man1/cv1-status.1 /usr/share/man/man1/cv1-edid-generate.1
  for rule in "$source_dir"/packaging/linux/udev/*.rules; do
    [ -f "$rule" ] && expect "$list" "$name" "/usr/lib/udev/rules.d/$(basename "$rule")"
  done
  local programs
  programs=$(grep '^/usr/bin/.' <<<"$list" | tr '\n' ' ')
  [ "$programs" = "/usr/bin/ZorvanC_V1 /usr/bin/cv1 " ] || fail "$name has other programs than ZorvanC_V1 and cv1: $programs"
  depends=$(dpkg-deb -f "$deb" Depends)
  case $depends in
    *libwx*) ;;
    *) fail "$name does not depend on the wxWidgets libraries (Depends: $depends)" ;;
  esac
  # libdisplay-info is linked in, with our patches: a dependency on Debian's
  # shared one would mean the program runs without the mends.
  case $depends in
    *libdisplay-info*) fail "$name depends on Debian's libdisplay-info (Depends: $depends)" ;;
  esac

  # From where the package puts them: cv1 through the simulator library, and
  # each command line of the menu entry names an installed program.
  scratch=$(mktemp -d)
  dpkg-deb -x "$deb" "$scratch"
  local output
  if output=$(CV1_SIM=split "$scratch/usr/bin/cv1" --bridge "lib:$scratch/usr/lib/zorvanc-v1/libcv1sim_vendor.so" status 2>&1) &&
    grep -q "DP Split" <<<"$output"; then
    echo "ok: the packaged cv1 answers through the packaged simulator library"
  else
    fail "the packaged cv1 did not reach the packaged simulator library: $output"
  fi
  local exec program
  for program in "$scratch/usr/bin/ZorvanC_V1" "$scratch/usr/bin/cv1"; do
    if ldd "$program" 2>/dev/null | grep libdisplay-info >/dev/null; then
      fail "$(basename "$program") of $name loads a shared libdisplay-info"
    fi
  done
  while IFS= read -r exec; do
    program=${exec%% *}
    [ -x "$scratch/usr/bin/$program" ] || fail "the menu entry starts $program, which the package does not install"
  done < <(sed -n 's/^Exec=//p' "$scratch/usr/share/applications/zorvanc-v1.desktop")
  if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$scratch/usr/share/applications/zorvanc-v1.desktop" || fail "the menu entry is not a valid desktop file"
  fi
  if man -l "$scratch/usr/share/man/man1/cv1-edid-generate.1" 2>/dev/null | grep -q -- "--output"; then
    echo "ok: the manual page of cv1 edid generate shows its options"
  else
    fail "the manual page of cv1 edid generate does not show --output"
  fi
  rm -rf "$scratch"
  [ $failed -eq 0 ] && echo "ok: $name holds what it should"
}

check_zip() {
  local zip=$1 name top vendor list
  name=$(basename "$zip")
  top=${name%.zip}
  case $name in
    *-win64.zip) vendor=CH341DLLA64.DLL ;;
    *-win32.zip) vendor=CH341DLL.DLL ;;
    *)
      fail "$name: neither a win64 nor a win32 zip"
      return
      ;;
  esac
  list=$(cmake -E tar tf "$zip" | sed 's|/$||')
  expect "$list" "$name" "$top/ZorvanC_V1.exe" "$top/cv1.exe" "$top/simulator/$vendor" "$top/BRIDGE-LIBRARY.txt"
  # No DLL beside the programs: the vendor's library goes there, from the
  # vendor; the simulated one waits in its subfolder.
  local dlls
  dlls=$(grep -i '\.dll$' <<<"$list" | grep -v "^$top/simulator/" || true)
  [ -z "$dlls" ] || fail "$name has DLLs beside the programs: $dlls"
  [ $failed -eq 0 ] && echo "ok: $name holds what it should"
}

# Every installation of every version carries this code: a package under
# another one would not replace the installed tool but sit beside it.
msi_upgrade_code="{B77FA027-7136-47C0-9D54-EA1F94C3A3AA}"

# msi_table MSI TABLE: the table's rows, without its three header lines
msi_table() {
  msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4
}

check_msi() {
  local msi=$1 name version vendor platform scratch list
  name=$(basename "$msi")
  case $name in
    ZorvanC_V1-*-win64.msi) vendor=CH341DLLA64.DLL platform=x64 ;;
    ZorvanC_V1-*-win32.msi) vendor=CH341DLL.DLL platform=Intel ;;
    *)
      fail "$name: neither a win64 nor a win32 installer"
      return
      ;;
  esac
  version=${name#ZorvanC_V1-}
  version=${version%-win*.msi}
  while [ "$(tr -cd . <<<"$version" | wc -c)" -lt 2 ]; do version=$version.0; done

  # Each file by its path in the installation folder: its component's
  # folder, up the folder table to INSTALLDIR (names are "short|long").
  scratch=$(mktemp -d)
  msi_table "$msi" Directory >"$scratch/dirs"
  msi_table "$msi" Component >"$scratch/components"
  msi_table "$msi" File >"$scratch/files"
  list=$(cd "$scratch" && awk -F'\t' '
    function long(name) { sub(/^[^|]*\|/, "", name); return name }
    function path(d) { return d == "INSTALLDIR" ? "" : path(parent[d]) long(dirname[d]) "/" }
    FILENAME == "dirs" { parent[$1] = $2; dirname[$1] = $3; next }
    FILENAME == "components" { directory[$1] = $3; next }
    { print path(directory[$2]) long($3) }' dirs components files)
  local pictures=() picture
  for picture in "$source_dir"/docs/pictures/windows/*.png; do
    pictures+=("docs/pictures/windows/$(basename "$picture")")
  done
  expect "$list" "$name" ZorvanC_V1.exe cv1.exe BRIDGE-LIBRARY.txt "simulator/$vendor" docs/guide.md "${pictures[@]}"
  local dlls
  dlls=$(grep -i '\.dll$' <<<"$list" | grep -v '^simulator/' || true)
  [ -z "$dlls" ] || fail "$name installs DLLs beside the programs: $dlls"

  msi_table "$msi" Shortcut | awk -F'\t' '$2 == "ProgramMenuFolder" && $3 == "ZorvanC_V1" && $5 == "[INSTALLDIR]ZorvanC_V1.exe" { found = 1 }
    END { exit !found }' || fail "$name has no Start menu shortcut ZorvanC_V1 to the installed ZorvanC_V1.exe"

  local properties
  properties=$(msi_table "$msi" Property)
  expect "$properties" "$name's properties" "$(printf 'UpgradeCode\t%s' "$msi_upgrade_code")" \
    "$(printf 'ProductVersion\t%s' "$version")" "$(printf 'ALLUSERS\t1')"
  # A major upgrade: older versions are found by the upgrade code and removed.
  msi_table "$msi" Upgrade | awk -F'\t' -v code="$msi_upgrade_code" -v version="$version" \
    '$1 == code && $3 == version && $7 == "WIX_UPGRADE_DETECTED" { found = 1 } END { exit !found }' ||
    fail "$name does not find older versions of itself to replace"
  msi_table "$msi" InstallExecuteSequence | grep -q '^RemoveExistingProducts' ||
    fail "$name does not remove the version it replaces"
  # cv1.exe's folder appended to the system PATH, and taken out on removal.
  expect "$(msi_table "$msi" Environment)" "$name's Environment table" \
    "$(printf 'CommandLineOnPath\t=-*PATH\t[~];[INSTALLDIR]\tPathEntry')"
  expect "$(msi_table "$msi" InstallExecuteSequence | cut -f1)" "$name's actions" WriteEnvironmentStrings RemoveEnvironmentStrings
  msiinfo suminfo "$msi" | grep -qx "Template: $platform;1033" || fail "$name is not a $platform package"
  rm -rf "$scratch"
  [ $failed -eq 0 ] && echo "ok: $name holds what it should"
}

[ $# -gt 0 ] || {
  echo "usage: check-packages.sh PACKAGE..." >&2
  exit 2
}
for package in "$@"; do
  case $package in
    *.deb) check_deb "$package" ;;
    *.zip) check_zip "$package" ;;
    *.msi) check_msi "$package" ;;
    *) fail "$package: not a package this script knows" ;;
  esac
done
exit $failed
