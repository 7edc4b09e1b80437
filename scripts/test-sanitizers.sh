#!/usr/bin/env bash
# The tests once more under sanitizers, then a short run of every fuzz target:
#   asan  every test but the GUI's, built with clang, AddressSanitizer,
#         UndefinedBehaviorSanitizer and leak checking; any report fails the
#         test. The same build holds the libFuzzer targets.
#   fuzz  each fuzz target of the asan build for FUZZ_SECONDS (default 10)
#         from its seeds
#   tsan  the test programs whose code runs threads (labelled "threads"
#         where they are declared: the core's with the update worker, notify
#         routine, connection monitor, bus lock and fault matrices, the hub
#         tool runs, the USB bridge, the transfers, and every window test:
#         each device operation of the windows runs on a worker thread) with
#         ThreadSanitizer, the window tests on a virtual display
# Each stage prints how long it took. Name stages (asan, fuzz, tsan) to run
# only those; fuzz needs the asan build.
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS=${FUZZ_SECONDS:-10}
stages=" ${*:-asan fuzz tsan} "
wanted() { [[ $stages == *" $1 "* ]]; }

stage_started=0
begin() { stage_started=$SECONDS; echo "== $1"; }
finish() { echo "== $1 took $((SECONDS - stage_started)) s"; }

# The asan build must link libdisplay-info built with the sanitizers and no
# other copy: an uninstrumented one would let a read past the data inside the
# library go unseen. The configure step builds it (or takes it from the
# cache) and names the archive it links; that archive must carry the
# sanitizer's checks, every link line must name it and no other, and no
# program may load a shared libdisplay-info.
check_instrumented_libdisplay_info() {
  local library line program problems=0
  library=$(sed -n 's/^CV1_LIBDISPLAY_INFO_LIBRARY:INTERNAL=//p' build-asan/CMakeCache.txt)
  if [ -z "$library" ] || [ ! -f "$library" ]; then
    echo "FAILED: build-asan names no libdisplay-info archive it links (${library:-none})"
    return 1
  fi
  # grep reads to the end (no -q): under pipefail a reader that stops early
  # would make nm's broken pipe look like a missing match.
  if ! nm "$library" 2>/dev/null | grep ' U __asan_report_load' >/dev/null; then
    echo "FAILED: $library is not built with AddressSanitizer"
    problems=1
  fi
  while IFS= read -r line; do
    if grep -q -- '-ldisplay-info' <<<"$line" ||
      grep -o '[^ ]*libdisplay-info[^ ]*\.\(a\|so[.0-9]*\)' <<<"$line" | grep -vxF "$library" >/dev/null; then
      echo "FAILED: a link line of build-asan takes another libdisplay-info than $library"
      problems=1
      break
    fi
  done < <(grep -E '^ *LINK_(LIBRARIES|FLAGS) = ' build-asan/build.ninja)
  while IFS= read -r program; do
    if ldd "$program" 2>/dev/null | grep 'libdisplay-info' >/dev/null; then
      echo "FAILED: $program loads a shared libdisplay-info: $(ldd "$program" | grep libdisplay-info)"
      problems=1
    fi
  done < <(find build-asan -type f \( -perm -u+x -o -name '*.so*' \) -not -path '*/CMakeFiles/*' \
    -exec sh -c '[ "$(head -c 4 "$1" | tail -c 3)" = ELF ]' _ {} \; -print)
  [ $problems -eq 0 ] && echo "ok: build-asan links only the instrumented libdisplay-info ($library)"
  return $problems
}

if wanted asan; then
  begin "asan build"
  # The preset asks for the instrumented libdisplay-info
  # (CV1_LIBDISPLAY_INFO_TARGET=asan); the configure step builds it.
  cmake --preset asan >/dev/null
  cmake --build --preset asan
  check_instrumented_libdisplay_info
  finish "asan build"
  begin "asan tests"
  ctest --preset asan -j "$(nproc)"
  finish "asan tests"
fi

if wanted fuzz; then
  begin "fuzz smoke runs"
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # A finding is kept outside the scratch folder and printed, so that a CI log
  # alone is enough to run it again.
  findings=$PWD/build-asan/fuzz-findings
  mkdir -p "$findings"
  fuzz_target() {
    local seeds=$1 target
    target=$(basename "$seeds")
    mkdir -p "$scratch/$target"
    # New inputs go to the scratch folder; the committed seeds stay as they are.
    if ! "build-asan/tests/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "$scratch/$target" "$seeds" 2>"$scratch/$target.log"; then
      tail -n 40 "$scratch/$target.log"
      for finding in "$findings/$target"-*; do
        echo "input $(basename "$finding"), base64 (decode it into a file and run the target on it):"
        base64 "$finding"
      done
      echo "fuzz target $target found a fault; the input is in $findings"
      return 1
    fi
    echo "$target: $(grep -E 'stat::number_of_executed_units' "$scratch/$target.log" | awk '{print $2}') runs"
  }
  # A fuzz target keeps one core busy: as many run at once as there are cores.
  running=0
  fuzz_failed=0
  for seeds in tests/fuzz/corpus/*/; do
    if [ "$running" -ge "$(nproc)" ]; then
      wait -n || fuzz_failed=1
      running=$((running - 1))
    fi
    fuzz_target "$seeds" &
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do
    wait -n || fuzz_failed=1
    running=$((running - 1))
  done
  [ "$fuzz_failed" -eq 0 ] || exit 1
  finish "fuzz smoke runs"
fi

if wanted tsan; then
  # The test programs marked as threaded where they are declared
  # (cv1_add_test_program ... THREADS), so a new one cannot be left out.
  begin "tsan build"
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan --target cv1_threaded_tests
  finish "tsan build"
  begin "tsan tests"
  NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset tsan -L threads -j "$(nproc)"
  finish "tsan tests"
fi
