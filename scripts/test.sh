#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, checks the formatting, builds and runs every test: the normal build (warnings as
# errors), then the AddressSanitizer + UndefinedBehaviorSanitizer build, then the audio
# library's thread tests under ThreadSanitizer, then the fuzzers briefly (scripts/fuzz.sh).
# At the end (or where it fails) it prints how long each stage took.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

stage_names=()
stage_seconds=()
stage_name=""
stage_start=$SECONDS
stage() {  # stage NAME: ends the stage running so far and starts the next
  if [ -n "$stage_name" ]; then
    stage_names+=("$stage_name")
    stage_seconds+=($((SECONDS - stage_start)))
  fi
  stage_name=$1
  stage_start=$SECONDS
  [ -z "$1" ] || echo "== $1"
}
print_stage_times() {
  local status=$?
  stage ""
  echo "== stage times"
  for i in "${!stage_names[@]}"; do
    printf '%-48s %4d:%02d\n' "${stage_names[$i]}" $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60))
  done
  printf '%-48s %4d:%02d\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
  return $status
}
trap print_stage_times EXIT

stage "set-up (packages and programs)"
"$root/scripts/setup.sh"
jobs=$(nproc)
run_ctest() {  # run_ctest DIR [ctest args...]
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
}

stage "formatting"
"$root/scripts/check-format.sh"

# Line tables are all the debug information the tests need (backtraces, profiles): full
# variable information costs a third of the optimised build's compile time.
line_tables=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

stage "normal build"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNEBRIK_WERROR=ON "${line_tables[@]}"
stage "normal tests"
run_ctest "$root/build"
stage "installation check"
"$root/scripts/check-install.sh" "$root/build"

# The benchmarks compile in the normal build; the sanitized one leaves them out.
stage "AddressSanitizer + UndefinedBehaviorSanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DNEBRIK_SANITIZE=ON \
  -DNEBRIK_WERROR=ON -DNEBRIK_BUILD_BENCHMARKS=OFF
stage "AddressSanitizer + UndefinedBehaviorSanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "$root/build-asan"

stage "ThreadSanitizer build and tests (audio library, decoder)"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNEBRIK_TSAN=ON >/dev/null
cmake --build "$root/build-tsan" -j"$jobs" --target audio_tests decoder_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir "$root/build-tsan" --output-on-failure -R "^(audio|decoder)\\." -j"$jobs"
stage "fuzzers (clang, libFuzzer), 15 s each"
"$root/scripts/fuzz.sh" 15
stage ""
echo "== all tests passed"
