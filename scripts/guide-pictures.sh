#!/usr/bin/env bash
# Makes the pictures of the operator's guide (docs/guide.md) from the program's
# own windows on the simulated converter, on a virtual display: every scene of
# cv1_guide_scenes runs until its picture is there, and the window it names is
# taken with its frame and title (a window manager runs for that), with a
# small palette, into docs/pictures/SYSTEM/SCENE.png. Run it by hand when the windows change and
# commit the pictures.
#
# Usage: guide-pictures.sh [--check] [linux] [windows]   (default: both systems)
#   --check  only that every scene still opens up to its picture (no picture
#            is taken or written); CI runs this for Linux.
# Windows pictures come from the Windows x64 build under Wine (build-windows/,
# as scripts/test-windows.sh makes it); without that build they are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

check=false
systems=()
for argument in "$@"; do
  case $argument in
    --check) check=true ;;
    linux | windows) systems+=("$argument") ;;
    *) echo "usage: $0 [--check] [linux] [windows]" >&2; exit 2 ;;
  esac
done
[ ${#systems[@]} -gt 0 ] || systems=(linux windows)

# A display of our own, with nothing else on the screen.
if [ -z "${CV1_GUIDE_DISPLAY:-}" ]; then
  exec env CV1_GUIDE_DISPLAY=1 NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

install_picture_tools() {
  local missing=() package
  for package in imagemagick pngquant openbox x11-utils; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The files the scenes' choosers take, in a folder of their own, which is
# also where the programs run (Setting.ini lands there).
make_scene_files() {
  local folder=$1
  python3 scripts/make-demo-hex.py --model emulator "$folder/demo-emulator.hex" >/dev/null 2>&1
  build/src/cli/cv1 edid generate 3840x2160@60 -o "$folder/monitor.txt" >/dev/null
  head -c 5000 /dev/zero >"$folder/too-long.bin"
  head -c 4096 /dev/zero >"$folder/hub.bin"
  head -c 4096 /dev/zero >"$folder/pd.bin"
}

# Waits (bounded) for FILE to hold a line.
await_file() {
  local attempt
  for attempt in $(seq 1 300); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# The id of the visible window titled exactly $1, waited for: the largest
# one that the window manager frames (when one runs), since toolkits keep
# small helper windows of the same name, and never the screen's root window.
find_window() {
  local pattern attempt id best area largest screen X Y WIDTH HEIGHT SCREEN
  pattern="^$(printf '%s' "$1" | sed 's/[][\\.*^$()+?{}|]/\\&/g')\$"
  screen=$(xdotool getdisplaygeometry | tr ' ' x)
  for attempt in $(seq 1 100); do
    best="" largest=0
    for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null || true); do
      eval "$(xdotool getwindowgeometry --shell "$id")"
      area=$((WIDTH * HEIGHT))
      [ "${WIDTH}x${HEIGHT}" != "$screen" ] && [ $area -gt $largest ] || continue
      $check || xprop -id "$id" _NET_FRAME_EXTENTS | grep -q = || continue
      best=$id largest=$area
    done
    [ -n "$best" ] && { echo "$best"; return 0; }
    sleep 0.1
  done
  return 1
}

# Takes window $1 with its frame and title into $2, with at most 64 colours.
take_picture() {
  local window=$1 picture=$2 raw
  raw=$(mktemp --suffix=.png)
  # Let the window paint itself after it appeared.
  sleep 0.5
  import -frame -window "$window" "$raw"
  pngquant --force --strip --speed 1 --output "$picture" 64 -- "$raw" ||
    convert "$raw" -strip -colors 64 "PNG8:$picture"
  rm -f "$raw"
}

failed=0
# Runs every scene with the command "$@" (the scene program and what runs
# it); $1 of the function is the system's name, $2 the folder to run in, $3
# how the running program is stopped.
run_scenes() {
  local system=$1 folder=$2 stop=$3
  shift 3
  local scene pid title window pictures=$root/docs/pictures/$system
  # Only the pictures of today's scenes stay.
  $check || { rm -rf "$pictures" && mkdir -p "$pictures"; }
  for scene in $(cd "$folder" && "$@" --list | tr -d '\r'); do
    rm -f "$folder/ready.txt"
    (cd "$folder" && exec "$@" --scene "$scene" --ready-file ready.txt >"$folder/$scene.log" 2>&1) &
    pid=$!
    if ! await_file "$folder/ready.txt"; then
      echo "FAILED: $system scene $scene did not reach its picture (see $folder/$scene.log)"
      failed=1
    else
      title=$(head -n1 "$folder/ready.txt" | tr -d '\r')
      if ! window=$(find_window "$title"); then
        echo "FAILED: $system scene $scene: no window titled \"$title\" came up"
        failed=1
      elif $check; then
        echo "ok: $system scene $scene opens \"$title\""
      else
        take_picture "$window" "$pictures/$scene.png"
        echo "ok: $system $scene.png ($(stat -c %s "$pictures/$scene.png") bytes)"
      fi
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    $stop
  done
}

nothing() { :; }

linux() {
  cmake --preset default >/dev/null
  cmake --build --preset default --target cv1_guide_scenes cv1_stand_in_hub_tool cv1 >/dev/null
  local folder
  folder=$(mktemp -d)
  make_scene_files "$folder"
  run_scenes linux "$folder" nothing \
    "$root/build/tests/guide/cv1_guide_scenes" --hub-tool "$root/build/tests/hubtool/cv1_stand_in_hub_tool"
  [ $failed -ne 0 ] && echo "The scenes' output is in $folder" || rm -rf "$folder"
}

windows() {
  local build=$root/build-windows folder
  if [ ! -f "$build/build.ninja" ]; then
    echo "Windows pictures skipped: no Windows build (bash scripts/test-windows.sh x64 makes one)"
    return
  fi
  cmake --build --preset windows --target cv1_guide_scenes cv1_stand_in_hub_tool >/dev/null
  export CV1_WINE_KEEP_DISPLAY=1
  . cmake/wine-env.sh "$build/wineprefix"
  [ -n "$wine" ] || { echo "FAILED: Wine is not installed"; failed=1; return; }
  wineserver=$(command -v "$(dirname "$wine")/wineserver" || command -v wineserver || echo /usr/lib/wine/wineserver)
  "$wine" wineboot --init >/dev/null 2>&1 || true
  # The pictures are taken with a window manager, which frames the windows;
  # the Windows tests have Wine manage them itself (scripts/test-windows.sh).
  $check || "$wine" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
  # Wine's dialog fonts have no full-width signs ("？", "！"); Windows links
  # its fonts to one that has them, here the CJK font the tests install.
  local face
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
      /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1 || true
  done
  folder=$(mktemp -d)
  make_scene_files "$folder"
  cp "$build/tests/hubtool/cv1_stand_in_hub_tool.exe" "$folder/"
  end_wine() { "$wineserver" -k >/dev/null 2>&1 || true; }
  run_scenes windows "$folder" end_wine "$wine" "$build/tests/guide/cv1_guide_scenes.exe" --hub-tool cv1_stand_in_hub_tool.exe
  [ $failed -ne 0 ] && echo "The scenes' output is in $folder" || rm -rf "$folder"
}

# Pictures show the windows framed and titled, as on a desktop; the check
# needs no window manager.
if ! $check; then
  install_picture_tools
  openbox >/dev/null 2>&1 &
  window_manager=$!
  trap 'kill $window_manager 2>/dev/null || true' EXIT
fi
for system in "${systems[@]}"; do
  "$system"
done
exit $failed
