#!/usr/bin/env bash
# Builds libdisplay-info 0.2.0 as a static library with meson, from Debian's
# libdisplay-info source package with our own patches (patches/libdisplay-info,
# applied in name order), into a cache folder outside the clone, so that every
# later build and every clone on this machine reuses it: for Linux with the
# system's C compiler, for Windows with the MinGW-w64 cross compiler, and for
# the sanitizer build with clang and the same sanitizers as our code, so that
# a read past the data inside the library is caught too. Every build of ours
# links one of these, never a shared libdisplay-info of the system, so the
# faults mended by the patches stay mended wherever the program runs.
# Its PNP id table is made from Debian's hwdata package
# (/usr/share/hwdata/pnp.ids).
#
# Usage: build-libdisplay-info.sh [--print-prefix] [TARGET]
#   TARGET           linux, asan, x86_64-w64-mingw32 (default) or
#                    i686-w64-mingw32
#   --print-prefix   only print where the finished build for TARGET lives,
#                    without building (exit 1 when there is none)
#
# PREFIX/lib/libdisplay-info.a is the library, PREFIX/include its headers.
# The Linux CMake builds (src/edid/CMakeLists.txt) take those two directly;
# the Windows one finds them with pkg-config: point PKG_CONFIG_LIBDIR at
# PREFIX/lib/pkgconfig (PKG_CONFIG_LIBDIR, not PKG_CONFIG_PATH, so that the
# build machine's own libdisplay-info.pc is not taken instead).
#
# The folder is $CV1_LIBDISPLAY_INFO_CACHE, else
# $XDG_CACHE_HOME/cv1-libdisplay-info, else ~/.cache/cv1-libdisplay-info;
# in it one folder per source release, target, compiler version, build
# options and patches. A folder holds a finished build only: it is moved into
# place after "meson install" succeeded. Delete it to build again.
set -euo pipefail
. "$(dirname "$0")/debian-sources.sh"

print_only=0
if [ "${1:-}" = "--print-prefix" ]; then
  print_only=1
  shift
fi
triplet=${1:-x86_64-w64-mingw32}
cpu=""
case $triplet in
  x86_64-w64-mingw32) cpu=x86_64 ;;
  i686-w64-mingw32) cpu=x86 ;;
  linux | asan) ;;
  *)
    echo "build-libdisplay-info.sh: unknown target '$triplet' (use linux, asan, x86_64-w64-mingw32 or i686-w64-mingw32)" >&2
    exit 2
    ;;
esac
version=0.2.0
patches_dir=$(cd "$(dirname "$0")/.." && pwd)/patches/libdisplay-info
patches=("$patches_dir"/*.patch)
[ -e "${patches[0]}" ] || patches=()

if [ "$triplet" = linux ]; then
  cc=$(command -v gcc || true)
  [ -n "$cc" ] || { echo "build-libdisplay-info.sh: gcc is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
elif [ "$triplet" = asan ]; then
  # The sanitizer preset's compiler and flags (CMakePresets.json, "asan").
  cc=$(command -v clang || true)
  [ -n "$cc" ] || { echo "build-libdisplay-info.sh: clang is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
else
  # The "-posix" compilers, like the project's tool chain files.
  cc=$(command -v "$triplet-gcc-posix" || command -v "$triplet-gcc" || true)
  if [ -z "$cc" ]; then
    echo "build-libdisplay-info.sh: the MinGW-w64 compiler for $triplet is missing (Debian package gcc-mingw-w64-${triplet%%-*})" | sed 's/x86_64/x86-64/' >&2
    exit 1
  fi
fi
for tool in meson ninja python3; do
  command -v "$tool" >/dev/null || { echo "build-libdisplay-info.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -f /usr/share/hwdata/pnp.ids ] || { echo "build-libdisplay-info.sh: /usr/share/hwdata/pnp.ids is missing (Debian package hwdata)" >&2; exit 1; }
compiler_version=$(debian_compiler_version "$cc")
# Debian's epoch ("1:" of clang's version) would make a colon in the folder's
# name, which breaks search paths.
compiler_version=${compiler_version//:/_}

# lib, not meson's lib/<multiarch triplet> of a native Debian build, so that
# every target's library is found in the same place. A static library is
# position independent by meson's default (b_staticpic), as the shared
# simulator library it goes into needs.
meson_options=(--buildtype=release -Ddefault_library=static --wrap-mode=nodownload --libdir=lib)
if [ "$triplet" = asan ]; then
  meson_options=(--buildtype=plain -Ddefault_library=static --wrap-mode=nodownload --libdir=lib
    "-Dc_args=-O1 -gline-tables-only -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer")
fi
# A new patch, a changed one or a changed build script makes a new folder.
options_hash=$( (printf '%s\n' "${meson_options[@]}"; sha256sum "$0" | cut -c1-16
  for patch in "${patches[@]}"; do basename "$patch"; sha256sum <"$patch"; done) | sha256sum | cut -c1-8)
cache_root=${CV1_LIBDISPLAY_INFO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cv1-libdisplay-info}
prefix=$cache_root/libdisplay-info-${version}_${triplet}_cc-${compiler_version}_${options_hash}

# A folder holds a usable build only where its pkg-config file names that
# folder as its prefix: a build copied in from elsewhere keeps the prefix it
# was set up with, and the compiler would look for the headers there.
usable_build() {
  grep -qxF "prefix=$prefix" "$prefix/lib/pkgconfig/libdisplay-info.pc" 2>/dev/null
}

if [ $print_only -eq 1 ]; then
  usable_build || {
    echo "no libdisplay-info for $triplet in $cache_root yet" >&2
    exit 1
  }
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/$triplet.lock"
flock 9
if usable_build; then
  echo "libdisplay-info for $triplet: using the build in $prefix"
  exit 0
fi

echo "libdisplay-info for $triplet: not built yet; building it into $cache_root"
started=$(date +%s)
work=$(mktemp -d "$cache_root/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Debian's source package (bookworm-backports among the suites, as
# install-deps.sh enables it).
private_source_apt "$work" build-libdisplay-info.sh
# The upstream tarball is what is built; Debian's own changes are packaging
# only, and a mirror may lack the backport's .dsc while it has the tarball.
(cd "$work" && apt-get "${source_apt[@]}" -qq source --download-only "libdisplay-info/bookworm-backports" >/dev/null 2>&1 ||
  apt-get "${source_apt[@]}" -qq source --download-only "libdisplay-info" >/dev/null 2>&1 || true)
orig=$(ls "$work"/libdisplay-info_"$version".orig.tar.* 2>/dev/null | head -n1 || true)
if [ -z "$orig" ]; then
  echo "build-libdisplay-info.sh: apt did not download the libdisplay-info $version source" >&2
  exit 1
fi
mkdir -p "$work/src"
tar -xf "$orig" -C "$work/src" --strip-components=1

# Our mends, each explained at its top.
for patch in "${patches[@]}"; do
  patch -d "$work/src" -p1 --quiet --forward <"$patch" >"$work/patch.log" 2>&1 ||
    { cat "$work/patch.log" >&2; echo "build-libdisplay-info.sh: $(basename "$patch") does not apply to libdisplay-info $version" >&2; exit 1; }
done

# The library alone: its decoder program and tests are not needed here (and
# the program does not build with MinGW's warnings).
sed -i "/^subdir('di-edid-decode')$/d; /^subdir('test')$/d" "$work/src/meson.build"

# MinGW's C library has no open_memstream, which the library collects its
# messages with; a temporary file in the user's temporary folder, deleted
# when closed ("D"), does the same job there. (tmpfile() would put it in the
# root of the drive, which ordinary users may not write.)
[ -z "$cpu" ] || cat >"$work/src/memory-stream.c" <<'EOF'
#include <stdlib.h>
#include <windows.h>

#include "memory-stream.h"

bool
memory_stream_open(struct memory_stream *m)
{
	char folder[MAX_PATH + 1];
	char path[MAX_PATH + 1];

	*m = (struct memory_stream){ 0 };
	if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "edi", 0, path) == 0)
		return false;
	m->fp = fopen(path, "w+bD");
	return m->fp != NULL;
}

char *
memory_stream_close(struct memory_stream *m)
{
	char *str = NULL;
	long size;

	if (fflush(m->fp) == 0 && (size = ftell(m->fp)) >= 0 && fseek(m->fp, 0, SEEK_SET) == 0) {
		str = malloc((size_t)size + 1);
		if (str && fread(str, 1, (size_t)size, m->fp) == (size_t)size) {
			str[size] = '\0';
		} else {
			free(str);
			str = NULL;
		}
	}
	fclose(m->fp);
	*m = (struct memory_stream){ 0 };
	return str;
}

void
memory_stream_cleanup(struct memory_stream *m)
{
	free(memory_stream_close(m));
}
EOF

cat >"$work/cross.ini" <<EOF
[binaries]
c = '$cc'
ar = '$(command -v "$triplet-gcc-ar-posix" || command -v "$triplet-ar")'
strip = '$triplet-strip'
pkg-config = 'pkg-config'

[host_machine]
system = 'windows'
cpu_family = '$cpu'
cpu = '$cpu'
endian = 'little'
EOF

cat >"$work/native.ini" <<EOF
[binaries]
c = '$cc'
EOF
machine_file=(--cross-file "$work/cross.ini")
[ -n "$cpu" ] || machine_file=(--native-file "$work/native.ini")

stage=$work/stage
(
  cd "$work/src"
  meson setup "$work/build" "${machine_file[@]}" --prefix="$prefix" "${meson_options[@]}" >"$work/setup.log" 2>&1 ||
    { tail -n 30 "$work/setup.log" >&2; exit 1; }
  ninja -C "$work/build" >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log" >&2; exit 1; }
  DESTDIR="$stage" meson install -C "$work/build" >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log" >&2; exit 1; }
) || { echo "build-libdisplay-info.sh: the build failed" >&2; exit 1; }
rm -rf "$prefix"
mv "$stage$prefix" "$prefix"
echo "libdisplay-info for $triplet: built in $(($(date +%s) - started)) s into $prefix"
