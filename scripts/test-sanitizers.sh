#!/usr/bin/env bash
# The Linux tests once more under sanitizers, then a short run of every fuzz
# target:
#   asan  every test but the GUI's with AddressSanitizer,
#         UndefinedBehaviorSanitizer and leak checking; any report fails the test
#   tsan  the tests that run threads (update worker, notify routine, connection
#         monitor, hub tool runs, the bus lock, the USB bridge, the update and
#         reset fault matrices) with ThreadSanitizer
# The GUI tests stay out of both: wxWidgets and GTK are not built with the
# sanitizers, and building the GUI twice more doubles the time of this script.
#   fuzz  each libFuzzer target for FUZZ_SECONDS (default 10) from its seeds
# Each stage prints how long it took. Builds run under nice: the machine is
# shared. Name stages (asan, tsan, fuzz) to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS=${FUZZ_SECONDS:-10}
stages=" ${*:-asan tsan fuzz} "
wanted() { [[ $stages == *" $1 "* ]]; }

stage_started=0
begin() { stage_started=$SECONDS; echo "== $1"; }
finish() { echo "== $1 took $((SECONDS - stage_started)) s"; }

if wanted asan; then
  begin "asan build"
  cmake --preset asan >/dev/null
  nice cmake --build --preset asan
  finish "asan build"
  begin "asan tests"
  ctest --preset asan
  finish "asan tests"
fi

if wanted tsan; then
  # Test suites whose code under test starts threads or is called from one.
  threaded_suites='^(ConnectionMonitorTest|AbsentBridgeMonitorTest|DeviceNotify|UpdateWorkerTest|UpdateRefusal|ConverterBusTest|HubToolRun|ChildProcess|UsbBridge|(Split|Emulator)/FirmwareFaultMatrix|Cells/ResetFaultMatrix)\.'
  begin "tsan build"
  cmake --preset tsan >/dev/null
  nice cmake --build --preset tsan --target cv1_core_tests cv1_hubtool_tests cv1_usb_tests
  finish "tsan build"
  begin "tsan tests"
  ctest --preset tsan -R "$threaded_suites"
  finish "tsan tests"
fi

if wanted fuzz; then
  begin "fuzz build"
  cmake --preset fuzz >/dev/null
  nice cmake --build --preset fuzz --target cv1_fuzz_targets
  finish "fuzz build"
  begin "fuzz smoke runs"
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  for seeds in tests/fuzz/corpus/*/; do
    target=$(basename "$seeds")
    mkdir -p "$scratch/$target"
    # New inputs go to the scratch folder; the committed seeds stay as they are.
    (cd "$scratch" && "$OLDPWD/build-fuzz/tests/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
      "$scratch/$target" "$OLDPWD/$seeds" 2>"$scratch/$target.log") ||
      { tail -n 40 "$scratch/$target.log"; echo "fuzz target $target found a fault"; exit 1; }
    echo "$target: $(grep -E 'stat::number_of_executed_units' "$scratch/$target.log" | awk '{print $2}') runs"
  done
  finish "fuzz smoke runs"
fi
