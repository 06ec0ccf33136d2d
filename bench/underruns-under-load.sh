#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# underruns-under-load.sh [SECONDS] [BUILD_DIR]: the audio path's underruns while playing for
# SECONDS (60 by default), first on a quiet machine, then while a load generator of our own keeps
# every core busy (one spinning process per core, at the same priority as the player). Each run
# plays the heaviest sample tune (Jam Session; else the demo tune) with the seven effects on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build}
[ -x "$build/bin/nebrik-underruns" ] || { echo "build nebrik-underruns first" >&2; exit 1; }
samples=${NEBRIK_SAMPLES_DIR:-$root/../shared/sap-samples}
tune=$build/bin/tunes/demo.sap
[ -f "$samples/Jam_Session.sap" ] && tune=$samples/Jam_Session.sap

echo "== quiet machine"
"$build/bin/nebrik-underruns" "$seconds" "$tune" --effects

echo "== every core busy ($(nproc) spinning processes)"
load=()
for _ in $(seq "$(nproc)"); do
  bash -c 'while :; do :; done' &
  load+=($!)
done
trap 'kill "${load[@]}" 2>/dev/null' EXIT
"$build/bin/nebrik-underruns" "$seconds" "$tune" --effects
