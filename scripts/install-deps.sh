#!/usr/bin/env bash
# Installs what building and testing needs on Debian 12. Quiet and quick when
# everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libcli11-dev nlohmann-json3-dev
  libwxgtk3.2-dev libgtk-3-dev libusb-1.0-0-dev xvfb xauth fonts-dejavu-core fonts-wqy-microhei
  clang libclang-rt-dev
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 xdotool xz-utils python3
  edid-decode hwdata meson patch
  wixl msitools
  libsqlite3-dev libpq-dev postgresql tcl bzip2
)
# The EDID report decodes with libdisplay-info 0.2.0 with our patches, built
# from Debian's source package by scripts/build-libdisplay-info.sh; Debian 12
# has that release only in its backports suite, whose sources are enabled
# for it (backports keep a low priority, so no package is taken from it).
# Debian's own libdisplay-info packages are not needed.
backports_list=/etc/apt/sources.list.d/bookworm-backports.sources

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}
missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && [ -e "$backports_list" ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ! -e "$backports_list" ]; then
  echo "Enabling bookworm-backports for the libdisplay-info source"
  printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm-backports' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    $sudo tee "$backports_list" >/dev/null
fi
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
