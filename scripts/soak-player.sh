#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# soak-player.sh [SECONDS] [BUILD_DIR]: the real player under Xvfb with SDL's disk output, moving
# on every second (SongTime 0:00 and the jump option) for SECONDS (120 by default); prints its
# memory, descriptors and threads after the warm-up and at the end, then checks that a second
# start's file is still taken. The test run does the same for 20 s.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
build=${2:-$root/build}
"$root/scripts/build.sh" "$build" >/dev/null
NEBRIK_SOAK_SECONDS=$seconds xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    "$build/bin/e2e_tests" --gtest_filter='SoakE2E.*'
