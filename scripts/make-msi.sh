#!/usr/bin/env bash
# Makes the Windows installer of a Windows build with wixl (msitools), from
# packaging/windows/ZorvanC_V1.wxs: BUILD_DIR/ZorvanC_V1-VERSION-win64.msi
# (win32 for a 32-bit build), beside the zip, and prints its path.
# Usage: make-msi.sh BUILD_DIR [--version X.Y.Z] [--output FILE]
#   --version  another product version than the project's (a newer package
#              for the upgrade test); three numbers, each field within
#              Windows Installer's limits (255.255.65535)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: make-msi.sh BUILD_DIR [--version X.Y.Z] [--output FILE]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
build=$(realpath "$1")
shift
version="" output=""
while [ $# -gt 0 ]; do
  case $1 in
    --version) version=${2:?}; shift 2 ;;
    --output) output=${2:?}; shift 2 ;;
    *) usage ;;
  esac
done

command -v wixl >/dev/null 2>&1 && command -v wixl-heat >/dev/null 2>&1 && command -v msibuild >/dev/null 2>&1 || {
  echo "make-msi.sh: wixl or msibuild is not installed (Debian packages wixl and msitools)" >&2
  exit 127
}
cache=$build/CMakeCache.txt
[ -f "$cache" ] || {
  echo "make-msi.sh: $build is not a configured build folder (no CMakeCache.txt)" >&2
  exit 2
}
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }

project_version=$(cache_value CMAKE_PROJECT_VERSION)
vendor_library=$(cache_value CV1_VENDOR_LIBRARY)
# Windows Installer compares three fields; the project's "2.10" is 2.10.0.
# The file is named after the version it carries.
name_version=${version:-$project_version}
if [ -z "$version" ]; then
  version=$project_version
  while [ "$(tr -cd . <<<"$version" | wc -c)" -lt 2 ]; do version=$version.0; done
fi
IFS=. read -r major minor build_number <<<"$version"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] && [ "$major" -le 255 ] && [ "$minor" -le 255 ] &&
  [ "$build_number" -le 65535 ] || {
  echo "make-msi.sh: '$version' is not a version of three numbers up to 255.255.65535" >&2
  exit 2
}

case $vendor_library in
  CH341DLLA64.DLL) platform=x64 win64=yes program_files=ProgramFiles64Folder suffix=win64 ;;
  CH341DLL.DLL) platform=x86 win64=no program_files=ProgramFilesFolder suffix=win32 ;;
  *)
    echo "make-msi.sh: $build is not a Windows build (CV1_VENDOR_LIBRARY='$vendor_library')" >&2
    exit 2
    ;;
esac
[ -n "$output" ] || output=$build/ZorvanC_V1-$name_version-$suffix.msi

for file in src/gui/ZorvanC_V1.exe src/cli/cv1.exe "sim/$vendor_library" packaging/BRIDGE-LIBRARY.txt; do
  [ -f "$build/$file" ] || {
    echo "make-msi.sh: $build/$file is missing: build the programs first" >&2
    exit 1
  }
done

# The guide's pictures, as many as there are, both systems' (the guide puts
# them side by side).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$source_dir/docs" && find pictures -type f -name '*.png' | sort) |
  wixl-heat --prefix pictures/ --directory-ref PicturesFolder --component-group GuidePictures \
    --var var.PicturesDir | sed 's/<Component /&Win64="$(var.Win64)" /' >"$scratch/pictures.wxs"

# wixl takes only sources relative to the .wxs files: the build's files are
# copied and the docs linked in beside them. The programs and the library
# go in stripped, as into the zip.
cp "$source_dir/packaging/windows/ZorvanC_V1.wxs" "$scratch/"
strip=$(cache_value CMAKE_STRIP)
for file in src/gui/ZorvanC_V1.exe src/cli/cv1.exe "sim/$vendor_library" packaging/BRIDGE-LIBRARY.txt; do
  mkdir -p "$scratch/build/$(dirname "$file")"
  cp "$build/$file" "$scratch/build/$file"
  case $file in
    *.exe | *.DLL) [ ! -x "$strip" ] || "$strip" "$scratch/build/$file" ;;
  esac
done
ln -s "$source_dir/docs" "$scratch/docs"
cp "$source_dir/src/resources/program_icon.ico" "$scratch/"
output=$(realpath -m "$output")
rm -f "$output"
(cd "$scratch" && wixl --arch "$platform" --output "$output" \
  -D "Version=$version" -D "Win64=$win64" -D "ProgramFiles=$program_files" -D "VendorLibrary=$vendor_library" \
  -D BuildDir=build -D DocsDir=docs -D PicturesDir=docs/pictures -D IconFile=program_icon.ico \
  ZorvanC_V1.wxs pictures.wxs)

# cv1.exe's folder on the system PATH. wixl has no Environment element, so
# the row goes into Windows Installer's own Environment table here, with the
# standard actions that apply it. Name: = set on install, - take out on
# removal, * the system's environment (not the user's); [~]; before the
# value appends it to PATH, and on removal only this part is taken out.
msibuild "$output" -q "CREATE TABLE \`Environment\` (\`Environment\` CHAR(72) NOT NULL, \`Name\` CHAR(255) NOT NULL LOCALIZABLE, \`Value\` CHAR(255) LOCALIZABLE, \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`Environment\`)"
msibuild "$output" -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('CommandLineOnPath', '=-*PATH', '[~];[INSTALLDIR]', 'PathEntry')"
for action in "RemoveEnvironmentStrings 3300" "WriteEnvironmentStrings 5200"; do
  msibuild "$output" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('${action% *}', ${action#* })"
done
# The PATH entry is an installer option, on unless ADD_TO_PATH=0 (wixl has
# no Condition element in a Feature either).
msibuild "$output" -q "CREATE TABLE \`Condition\` (\`Feature_\` CHAR(38) NOT NULL, \`Level\` SHORT NOT NULL, \`Condition\` CHAR(255) PRIMARY KEY \`Feature_\`, \`Level\`)"
msibuild "$output" -q "INSERT INTO \`Condition\` (\`Feature_\`, \`Level\`, \`Condition\`) VALUES ('CommandLineOnPath', 0, 'ADD_TO_PATH = \"0\"')"
echo "$output"
