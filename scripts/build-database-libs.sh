#!/usr/bin/env bash
# Builds the two database libraries the production records need, SQLite and
# PostgreSQL's libpq, as static libraries for Windows with the MinGW-w64
# cross compiler, from Debian's sqlite3 and postgresql-15 source packages,
# into a cache folder outside the clone, so that every later build and every
# clone on this machine reuses them. (On Linux the program links Debian's own
# libsqlite3 and libpq.) libpq is built without OpenSSL, so its connections
# are not encrypted: a line's records server is reached on the factory's own
# network.
#
# Usage: build-database-libs.sh [--print-prefix] [TRIPLET]
#   TRIPLET          x86_64-w64-mingw32 (default) or i686-w64-mingw32
#   --print-prefix   only print where the finished build for TRIPLET lives,
#                    without building (exit 1 when there is none)
#
# PREFIX/include holds sqlite3.h and libpq-fe.h, PREFIX/lib libsqlite3.a,
# libpq.a, libpgcommon.a and libpgport.a (src/records/CMakeLists.txt links
# them, with Windows' ws2_32 and secur32).
#
# The folder is $CV1_DATABASE_LIBS_CACHE, else $XDG_CACHE_HOME/cv1-database-libs,
# else ~/.cache/cv1-database-libs; in it one folder per source releases,
# target, compiler version and this script. A folder holds a finished build
# only: it is moved into place when both libraries are built. Delete it to
# build again.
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
    echo "build-database-libs.sh: unknown target '$triplet' (use x86_64-w64-mingw32 or i686-w64-mingw32)" >&2
    exit 2
    ;;
esac
sqlite_version=3.40.1
postgresql_version=15

cc=$(command -v "$triplet-gcc-posix" || command -v "$triplet-gcc" || true)
if [ -z "$cc" ]; then
  echo "build-database-libs.sh: the MinGW-w64 compiler for $triplet is missing (Debian package gcc-mingw-w64-${triplet%%-*})" | sed 's/x86_64/x86-64/' >&2
  exit 1
fi
ar=$(command -v "$triplet-gcc-ar-posix" || command -v "$triplet-ar")
for tool in tclsh make gcc bzip2; do
  command -v "$tool" >/dev/null || { echo "build-database-libs.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
compiler_version=$(debian_compiler_version "$cc")
script_hash=$(sha256sum "$0" | cut -c1-8)
cache_root=${CV1_DATABASE_LIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cv1-database-libs}
prefix=$cache_root/sqlite-${sqlite_version}_libpq-${postgresql_version}_${triplet}_cc-${compiler_version}_${script_hash}

usable_build() {
  local file
  for file in include/sqlite3.h include/libpq-fe.h lib/libsqlite3.a lib/libpq.a lib/libpgcommon.a lib/libpgport.a; do
    [ -s "$prefix/$file" ] || return 1
  done
}

if [ $print_only -eq 1 ]; then
  usable_build || {
    echo "no SQLite and libpq for $triplet in $cache_root yet" >&2
    exit 1
  }
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/$triplet.lock"
flock 9
if usable_build; then
  echo "SQLite and libpq for $triplet: using the build in $prefix"
  exit 0
fi

echo "SQLite and libpq for $triplet: not built yet; building them into $cache_root"
started=$(date +%s)
work=$(mktemp -d "$cache_root/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
private_source_apt "$work" build-database-libs.sh
(cd "$work" && apt-get "${source_apt[@]}" -qq source --download-only sqlite3 "postgresql-$postgresql_version" >/dev/null 2>&1 || true)
sqlite_orig=$(ls "$work"/sqlite3_"$sqlite_version".orig.tar.* 2>/dev/null | grep -v -- -www | head -n1 || true)
postgresql_orig=$(ls "$work"/postgresql-"$postgresql_version"_*.orig.tar.* 2>/dev/null | head -n1 || true)
if [ -z "$sqlite_orig" ] || [ -z "$postgresql_orig" ]; then
  echo "build-database-libs.sh: apt did not download the sqlite3 $sqlite_version and postgresql-$postgresql_version sources" >&2
  exit 1
fi
stage=$work/stage
mkdir -p "$work/sqlite" "$work/postgresql" "$stage/include" "$stage/lib"
tar -xf "$sqlite_orig" -C "$work/sqlite" --strip-components=1
tar -xf "$postgresql_orig" -C "$work/postgresql" --strip-components=1

# SQLite's release source builds its one-file form (sqlite3.c) with the build
# machine's compiler and tclsh; that file is then compiled for Windows.
(
  mkdir -p "$work/sqlite/build" && cd "$work/sqlite/build"
  ../configure >"$work/sqlite-configure.log" 2>&1 || { tail -n 30 "$work/sqlite-configure.log" >&2; exit 1; }
  make sqlite3.c >"$work/sqlite-make.log" 2>&1 || { tail -n 30 "$work/sqlite-make.log" >&2; exit 1; }
  "$cc" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o
  "$ar" rcs "$stage/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$stage/include/"
) || { echo "build-database-libs.sh: the SQLite build failed" >&2; exit 1; }

# libpq alone, with the two helper libraries of PostgreSQL's it needs. Its
# makefile links a DLL; the program takes the same objects as a static
# library instead, so that it needs no DLL beside it.
(
  cd "$work/postgresql"
  ./configure --host="$triplet" CC="$cc" --without-readline --without-zlib --without-icu --without-openssl \
    >"$work/postgresql-configure.log" 2>&1 || { tail -n 30 "$work/postgresql-configure.log" >&2; exit 1; }
  make -C src/interfaces/libpq -j"$(nproc)" >"$work/postgresql-make.log" 2>&1 ||
    { tail -n 30 "$work/postgresql-make.log" >&2; exit 1; }
  cd src/interfaces/libpq
  # libpq brings a small pthread of its own for Windows, with types of its
  # own; the program's winpthreads defines the same names. libpq's are
  # renamed in everything that uses them, so that each side calls its own.
  nm --defined-only pthread-win32.o | awk '$3 ~ /^_?pthread_/ { print $3, "cv1pq_" $3 }' >"$work/pthread-names"
  cp ../../common/libpgcommon_shlib.a "$stage/lib/libpgcommon.a"
  cp ../../port/libpgport_shlib.a "$stage/lib/libpgport.a"
  objects=$(ls *.o | grep -v '^win32ver\.o$')
  for file in $objects "$stage/lib/libpgcommon.a" "$stage/lib/libpgport.a"; do
    "$triplet-objcopy" --redefine-syms="$work/pthread-names" "$file"
  done
  "$ar" rcs "$stage/lib/libpq.a" $objects
  cp libpq-fe.h libpq-events.h ../../include/postgres_ext.h ../../include/pg_config_ext.h "$stage/include/"
) || { echo "build-database-libs.sh: the libpq build failed" >&2; exit 1; }

rm -rf "$prefix"
mv "$stage" "$prefix"
echo "SQLite and libpq for $triplet: built in $(($(date +%s) - started)) s into $prefix"
