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
  wixl msitools
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
