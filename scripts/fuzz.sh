#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fuzz.sh [seconds] [target...]: builds the libFuzzer targets with clang (NEBRIK_FUZZ) in
# build-fuzz/ and runs each for the given time (60 s by default). Targets: sap machine playlist
# settings handoff (all by default). Inputs found to grow coverage collect in
# build-fuzz/corpus/<target>; the committed seeds in fuzz/corpus/<target> (and the fixture tunes
# for sap and machine) are read, never written. A crash, hang or sanitizer report stops the run with its input saved in
# build-fuzz/findings/ and a non-zero exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(sap machine playlist settings handoff)
build=${NEBRIK_FUZZ_BUILD:-$root/build-fuzz}

# ccache only speeds up rebuilds; a machine without it builds all the same.
launcher=(-UCMAKE_C_COMPILER_LAUNCHER -UCMAKE_CXX_COMPILER_LAUNCHER)
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Line tables only (-g1): enough for the sanitizers' reports, and much quicker to build.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DNEBRIK_FUZZ=ON -DBUILD_TESTING=OFF -DNEBRIK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target nebrik_fuzzers

# Largest input per target: a SAP file of real size, a long playlist, a settings file, a
# record of the longest path.
max_len() {
    case $1 in
        sap | machine) echo 65536 ;;
        handoff) echo 70000 ;;
        *) echo 16384 ;;
    esac
}

mkdir -p "$build/findings"
for target in "${targets[@]}"; do
    work=$build/corpus/$target
    mkdir -p "$work"
    # libFuzzer quits at once, with a message the filter below hides, on a seed folder that is
    # not there: only folders that exist are given.
    seeds=()
    [ -d "$root/fuzz/corpus/$target" ] && seeds+=("$root/fuzz/corpus/$target")
    [ "$target" = sap ] && seeds+=("$build/bin/tunes")
    [ "$target" = machine ] && seeds+=("$build/bin/tunes/machine")
    rm -f "$build/findings/$target-"*
    echo "== fuzzing $target for $seconds s"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$build/bin/nebrik-fuzz-$target" "$work" "${seeds[@]}" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len="$(max_len "$target")" \
        -print_final_stats=1 -artifact_prefix="$build/findings/$target-" 2>&1 |
      grep -E '^(#|Done|==|SUMMARY|stat::|INFO: seed corpus)|ERROR|Test unit written|runtime error' |
      grep -vE 'REDUCE|NEW  |pulse' || true
    # grep hides libFuzzer's exit status: a finding is any artefact written for this target.
    if compgen -G "$build/findings/$target-*" >/dev/null; then
        echo "fuzz.sh: $target found a problem: $(ls "$build/findings/$target-"*)" >&2
        exit 1
    fi
done
