#!/usr/bin/env bash
# Sets up, checks the formatting, builds and runs every test: the normal build (warnings as
# errors), then the AddressSanitizer + UndefinedBehaviorSanitizer build, then the audio
# library's thread tests under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)
run_ctest() {  # run_ctest DIR [ctest args...]
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
}

echo "== formatting"
"$root/scripts/check-format.sh"

echo "== normal build"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNEBRIK_WERROR=ON
run_ctest "$root/build"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DNEBRIK_SANITIZE=ON \
  -DNEBRIK_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "$root/build-asan"

echo "== ThreadSanitizer build (audio library)"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNEBRIK_TSAN=ON >/dev/null
cmake --build "$root/build-tsan" -j"$jobs" --target audio_tests decoder_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir "$root/build-tsan" --output-on-failure -R "^(audio|decoder)\\." -j"$jobs"
echo "== all tests passed"
