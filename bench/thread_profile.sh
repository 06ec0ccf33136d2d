#!/usr/bin/env bash
# Where the running player's CPU goes: plays a tune under Xvfb (SDL's dummy output) and prints,
# per thread, the CPU used (% of one core, from the scheduler's nanosecond counters) and the
# wake-ups and preemptions per second. With --perf it also records a call-graph profile of the
# same window (perf from linux-perf) and prints the heaviest symbols of each thread.
#   bench/thread_profile.sh [--perf] [BUILD_DIR] [TUNE] [SECONDS]
set -euo pipefail
perf_out=
if [ "${1:-}" = --perf ]; then
  perf_out=$(mktemp --suffix=.perf.data)
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tune=$(realpath "${2:-$build/bin/tunes/demo.sap}")
seconds=${3:-30}
work=$(mktemp -d)
trap 'rm -rf "$work" 2>/dev/null || true' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export HOME=$work SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  build=$1 tune=$2 seconds=$3 work=$4 perf_out=$5
  "$build/bin/nebrik" "$tune" 2>/dev/null &
  pid=$!
  sleep 3  # past start-up: the figures are for steady playing
  snapshot() {  # tid name runtime-ns voluntary involuntary
    for task in /proc/$pid/task/*; do
      echo "${task##*/} $(tr " " _ <"$task/comm") $(cut -d" " -f1 "$task/schedstat")" \
        "$(awk "/^voluntary_ctxt/ {v=\$2} /^nonvoluntary_ctxt/ {n=\$2} END {print v, n}" "$task/status")"
    done | sort
  }
  snapshot >"$work/before"
  if [ -n "$perf_out" ]; then
    perf record -q -F 1000 --call-graph dwarf,16384 -p $pid -o "$perf_out" -- sleep "$seconds" \
      >/dev/null 2>&1
  else
    sleep "$seconds"
  fi
  snapshot >"$work/after"
  kill $pid
  wait $pid 2>/dev/null || true
  join "$work/before" "$work/after" | awk -v s="$seconds" "
    { cpu = (\$7 - \$3) / 1e9 / s * 100; total += cpu; wakes += (\$8 - \$4) / s
      printf \"%-16s CPU %5.2f %%   wake-ups %6.1f/s   preempted %5.1f/s\n\", \$2, cpu, (\$8 - \$4) / s, (\$9 - \$5) / s }
    END { printf \"%-16s CPU %5.2f %%   wake-ups %6.1f/s\n\", \"all threads\", total, wakes }"
' _ "$build" "$tune" "$seconds" "$work" "$perf_out"
if [ -n "$perf_out" ]; then
  echo "== share of the samples per thread"
  perf report -i "$perf_out" --no-children -s comm -g none -q 2>/dev/null | grep -v '^$'
  for thread in nebrik nebrik-mix SDLAudioP2 QXcbEventQueue; do
    echo "== $thread: heaviest call paths (inclusive)"
    perf report -i "$perf_out" --children --comm "$thread" -s sym -g none -q 2>/dev/null |
      grep -v '^$' | grep -v ' 0x0000' | head -40
  done
  echo "(profile kept in $perf_out)"
fi
