#!/usr/bin/env bash
# Builds Velotrex with its tests and runs the whole suite: first the normal build, then
# the tests labelled "asan" under AddressSanitizer + UndefinedBehaviorSanitizer and those
# labelled "tsan" under ThreadSanitizer. Runs under Xvfb when there is no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

run_ctest() {  # build dir, extra ctest args...
  local dir=$1; shift
  if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
  else
    # -noreset: an X server resets when its last client leaves and refuses connections
    # meanwhile, which a test starting at that moment would take for a missing display.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
      ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
  fi
}

BUILD_DIR="$root/build" "$root/scripts/build.sh" -DVELOTREX_SANITIZE= -DVELOTREX_BENCH=ON

BUILD_DIR="$root/build-asan" "$root/scripts/build.sh" \
  -DVELOTREX_SANITIZE=address,undefined -DVELOTREX_BENCH=OFF
ASAN_OPTIONS=detect_leaks=0 run_ctest "$root/build-asan" -L asan

BUILD_DIR="$root/build-tsan" "$root/scripts/build.sh" \
  -DVELOTREX_SANITIZE=thread -DVELOTREX_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest "$root/build-tsan" -L tsan

# The whole suite last, so its summary closes the output.
run_ctest "$root/build"
