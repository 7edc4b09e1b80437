#!/usr/bin/env bash
# Builds wxWidgets' Windows port (static, Unicode) with the MinGW-w64 cross
# compiler from Debian's wxwidgets3.2 source package, into a cache folder
# outside the clone, so that every later build and every clone on this machine
# reuses it.
#
# Usage: build-wx-msw.sh [--print-prefix] [TRIPLET]
#   TRIPLET          x86_64-w64-mingw32 (default) or i686-w64-mingw32
#   --print-prefix   only print where the finished build for TRIPLET lives,
#                    without building (exit 1 when there is none); CMake
#                    uses this to find it
#
# The folder is $CV1_WX_MSW_CACHE, else $XDG_CACHE_HOME/cv1-wx-msw, else
# ~/.cache/cv1-wx-msw; in it one folder per wx source release, target,
# compiler version and build options. The source is the wxwidgets3.2 release
# the package mirror offers when the build starts. A folder holds a finished
# build only: it is moved into place after "make install" succeeded. Delete it
# to build again.
# CV1_WX_JOBS sets make's parallel jobs (default: all cores).
set -euo pipefail
. "$(dirname "$0")/debian-sources.sh"

print_only=0
if [ "${1:-}" = "--print-prefix" ]; then
  print_only=1
  shift
fi
triplet=${1:-x86_64-w64-mingw32}
case $triplet in
  x86_64-w64-mingw32 | i686-w64-mingw32) ;;
  *)
    echo "build-wx-msw.sh: unknown target '$triplet' (use x86_64-w64-mingw32 or i686-w64-mingw32)" >&2
    exit 2
    ;;
esac

# The "-posix" compilers, like the project's tool chain files: the program
# and wx must share one C++ runtime.
cc=$(command -v "$triplet-gcc-posix" || command -v "$triplet-gcc" || true)
cxx=$(command -v "$triplet-g++-posix" || command -v "$triplet-g++" || true)
if [ -z "$cc" ] || [ -z "$cxx" ]; then
  echo "build-wx-msw.sh: the MinGW-w64 compiler for $triplet is missing (Debian package g++-mingw-w64-${triplet%%-*})" | sed 's/x86_64/x86-64/' >&2
  exit 1
fi
compiler_version=$(debian_compiler_version "$cxx")

configure_options=(
  --host="$triplet" --build="$(gcc -dumpmachine)"
  --disable-shared --enable-unicode
  # Each library's files share one precompiled wx/wxprec.h (windows.h and
  # the wx headers), which is most of what each of them compiles.
  --enable-pch
  # Left out of Debian's source; the program's images are XPM, its settings
  # plain text, so none of them is needed.
  --without-libpng --without-libjpeg --without-libtiff --without-zlib
  --without-expat --without-regex --without-liblzma --without-opengl
  # Libraries and features the program does not use.
  --disable-xrc --disable-html --disable-webview --disable-mediactrl
  --disable-stc --disable-richtext --disable-propgrid --disable-ribbon
  --disable-aui --disable-svg --disable-sockets --disable-protocols
  --disable-url --disable-fs_inet --disable-tests
  --disable-docview --disable-mdi --disable-mdidoc --disable-printarch
  --disable-postscript --disable-help --disable-mshtmlhelp --disable-calendar
  --disable-datepick --disable-timepick --disable-dataviewctrl --disable-treelist
  --disable-animatectrl --disable-wizarddlg --disable-tipdlg --disable-splash
  --disable-notifmsg --disable-richtooltip --disable-fswatcher --disable-joystick
  --disable-sound --disable-ipc --disable-dialupman --disable-webrequest
)
options_hash=$(printf '%s\n' "${configure_options[@]}" | sha256sum | cut -c1-8)
# A build's folder is named after what was built: the wx source release apt
# offered when it was made, the target, the compiler and the options. Any
# finished build of this target, compiler and options will do (the Windows
# program need not use the Linux program's exact wx release), so a mirror
# that has moved on to a newer source release never stops the build.
build_suffix="_${triplet}_gcc-${compiler_version}_${options_hash}"

cache_root=${CV1_WX_MSW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cv1-wx-msw}

# A folder holds a usable build only where wx-config names that folder as its
# prefix and the headers are there: a build copied in from elsewhere keeps
# the prefix it was configured with, and CMake would look for wx there.
usable_build() {
  [ -x "$1/bin/wx-config" ] && [ -f "$1/include/wx-3.2/wx/version.h" ] &&
    [ "$("$1/bin/wx-config" --prefix 2>/dev/null)" = "$1" ]
}

# The newest usable build for this target, compiler and options, if any.
finished_build() {
  local candidate newest
  newest=$(for candidate in "$cache_root"/wx-*"$build_suffix"; do
    usable_build "$candidate" && echo "$candidate"
  done | sort -V | tail -n1)
  [ -n "$newest" ] && echo "$newest"
}

if [ $print_only -eq 1 ]; then
  prefix=$(finished_build) || {
    echo "no wxWidgets for $triplet in $cache_root yet" >&2
    exit 1
  }
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
# Two builds started at once (say two clones) must not build the same
# target twice or read a half-installed one.
exec 9>"$cache_root/$triplet.lock"
flock 9

if prefix=$(finished_build); then
  echo "wxWidgets for $triplet: using the build in $prefix"
  exit 0
fi

echo "wxWidgets for $triplet: not built yet; building it into $cache_root (10-20 minutes on 2 cores)"
started=$(date +%s)
work=$cache_root/work$build_suffix
# A build that was stopped carries on where it was, as long as it was
# configured the same way; anything else starts afresh.
if ! cmp -s "$work/build/configure.options" <(printf '%s\n' "${configure_options[@]}"); then
  rm -rf "$work"
fi
# So does one configured for another folder than the one it would go to (a
# cache that was moved or copied in): wx-config keeps the configured prefix.
if [ -f "$work/build/config.status" ] &&
  ! grep -qF -- "--prefix=$cache_root/wx-$(cat "$work/build/wx-version" 2>/dev/null)$build_suffix" "$work/build/config.status"; then
  rm -rf "$work"
fi

if [ ! -f "$work/build/config.status" ]; then
  private_source_apt "$work" build-wx-msw.sh
  # Whatever source release the mirror offers now.
  (cd "$work" && apt-get "${source_apt[@]}" -qq source --download-only wxwidgets3.2)
  orig=$(ls "$work"/wxwidgets3.2_*.orig.tar.* 2>/dev/null | head -n1)
  dsc=$(ls "$work"/wxwidgets3.2_*.dsc 2>/dev/null | head -n1)
  if [ -z "$orig" ] || [ -z "$dsc" ]; then
    echo "build-wx-msw.sh: apt did not download the wxwidgets3.2 source" >&2
    exit 1
  fi
  wx_version=$(basename "$dsc" .dsc)
  wx_version=${wx_version#wxwidgets3.2_}
  prefix=$cache_root/wx-$wx_version$build_suffix
  mkdir -p "$work/src"
  tar -xf "$orig" -C "$work/src" --strip-components=1

  mkdir -p "$work/build"
  cd "$work/build"
  echo "$wx_version" >wx-version
  CC=$cc CXX=$cxx CFLAGS=-O2 CXXFLAGS=-O2 ../src/configure --prefix="$prefix" "${configure_options[@]}" >configure.log 2>&1 ||
    {
      tail -n 30 configure.log >&2
      echo "build-wx-msw.sh: configure failed; the whole log is $work/build/configure.log" >&2
      exit 1
    }
  printf '%s\n' "${configure_options[@]}" >configure.options
fi

cd "$work/build"
wx_version=$(cat wx-version)
prefix=$cache_root/wx-$wx_version$build_suffix
# The program links wx's base and core libraries only; the others that
# configure leaves on (net, adv, qa) are skipped.
only_base_and_core=()
for library in netlib advlib qalib; do
  only_base_and_core+=("__${library}___depname=" "__install_${library}___depname=")
done
make -j"${CV1_WX_JOBS:-$(nproc)}" "${only_base_and_core[@]}" >>make.log 2>&1 ||
  {
    tail -n 30 make.log >&2
    echo "build-wx-msw.sh: the build failed; the whole log is $work/build/make.log" >&2
    exit 1
  }
# Installed beside the final folder and moved into place in one step, so the
# cache never holds a half-installed build under its key. wx-config keeps the
# prefix given to configure, which is the final folder.
rm -rf "$work/stage"
make install DESTDIR="$work/stage" "${only_base_and_core[@]}" >install.log 2>&1
if [ -e "$prefix" ]; then
  echo "wxWidgets for $triplet: replacing $prefix, which is no usable build (wx-config there names $("$prefix/bin/wx-config" --prefix 2>/dev/null || echo nothing) as its prefix)"
  rm -rf "$prefix"
fi
mv "$work/stage$prefix" "$prefix"
cd "$cache_root"
rm -rf "$work"
echo "wxWidgets for $triplet: built in $(($(date +%s) - started)) s into $prefix"
