#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# build.sh DIR [cmake options...]: configures (once) and builds the project into DIR. The
# benchmarks are built too, so their code never falls behind; options given here win.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
cmake -S "$root" -B "$dir" -G Ninja -DNEBRIK_BUILD_BENCHMARKS=ON "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
