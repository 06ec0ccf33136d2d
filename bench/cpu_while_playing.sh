#!/usr/bin/env bash
# Prints the player's CPU use while it plays the demo tune for 30 seconds under Xvfb
# (SDL's dummy audio driver), as a percentage of one core.
#   bench/cpu_while_playing.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
  "$0/bin/nebrik" "$0/bin/tunes/demo.sap" &
  pid=$!
  sleep 2
  ticks=$(getconf CLK_TCK)
  read -r u1 s1 < <(awk "{print \$14, \$15}" /proc/$pid/stat)
  sleep "$1"
  read -r u2 s2 < <(awk "{print \$14, \$15}" /proc/$pid/stat)
  kill $pid; wait $pid 2>/dev/null || true
  awk -v d=$(( (u2 - u1) + (s2 - s1) )) -v t=$ticks -v s="$1" \
    "BEGIN { printf \"player CPU while playing: %.1f%% of one core over %d s (user+system)\\n\", 100 * d / t / s, s }"
' "$build" "$seconds"
