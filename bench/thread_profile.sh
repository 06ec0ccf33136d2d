#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where the running player's CPU goes: plays a tune under Xvfb (SDL's dummy output) and prints,
# per thread, the CPU used (% of one core, from the scheduler's nanosecond counters) and the
# wake-ups and preemptions per second. With --perf it also records a call-graph profile (perf from
# linux-perf) of the same window and prints the heaviest symbols of each thread.
#   bench/thread_profile.sh [--perf] [--window shown|minimised|tray] [--silence-detection]
#                           [BUILD_DIR] [TUNE] [SECONDS]
# --window: the main window stays shown (the default), is minimised (openbox, no tray host), or
# is hidden in the tray by a click on its icon (openbox and trayer as the tray host).
# --silence-detection: the player starts with silence detection switched on.
set -euo pipefail
perf_out=
window=shown
silence=0
while [ $# -gt 0 ]; do
  case $1 in
    --perf) perf_out=$(mktemp --suffix=.perf.data) ;;
    --window) window=$2; shift ;;
    --silence-detection) silence=1 ;;
    *) break ;;
  esac
  shift
done
case $window in shown|minimised|tray) ;; *) echo "--window: shown, minimised or tray" >&2; exit 2 ;; esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tune=$(realpath "${2:-$build/bin/tunes/demo.sap}")
seconds=${3:-30}
work=$(mktemp -d)
trap 'rm -rf "$work" 2>/dev/null || true' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export HOME=$work SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
if [ $silence = 1 ]; then
  mkdir -p "$work/config/nebrik"
  printf '[OPTIONS]\nSilenceDetection=1\n' >"$work/config/nebrik/nebrik.ini"
fi
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  build=$1 tune=$2 seconds=$3 work=$4 perf_out=$5 window=$6
  helpers=()
  if [ "$window" != shown ]; then
    openbox >/dev/null 2>&1 &
    helpers+=($!)
  fi
  if [ "$window" = tray ]; then
    trayer --edge top --align left --widthtype pixel --width 64 --height 24 >/dev/null 2>&1 &
    helpers+=($!)
  fi
  sleep 1  # the window manager and the tray host are up before the player looks for them
  "$build/bin/nebrik" "$tune" 2>/dev/null &
  pid=$!
  main_window() {  # the shown window of the face'"'"'s size
    for id in $(xdotool search --onlyvisible --pid $pid 2>/dev/null || true); do
      xdotool getwindowgeometry "$id" | grep -q "Geometry: 278x114" && { echo "$id"; return; }
    done
  }
  for _ in $(seq 50); do [ -n "$(main_window)" ] && break; sleep 0.1; done
  case $window in
    minimised) xdotool windowminimize "$(main_window)" ;;
    tray)  # trayer packs its single icon at the start of its bar
      bar=$(xdotool search --onlyvisible --pid "${helpers[1]}" | head -1)
      xdotool mousemove --window "$bar" 8 12 click 1 mousemove 600 600 ;;
  esac
  sleep 3  # past start-up: the figures are for steady playing
  if [ "$window" != shown ] && [ -n "$(main_window)" ]; then
    echo "the main window is still shown" >&2
  fi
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
  for helper in "${helpers[@]}"; do kill $helper 2>/dev/null || true; done
  join "$work/before" "$work/after" | awk -v s="$seconds" "
    { cpu = (\$7 - \$3) / 1e9 / s * 100; total += cpu; wakes += (\$8 - \$4) / s
      printf \"%-16s CPU %5.2f %%   wake-ups %6.1f/s   preempted %5.1f/s\n\", \$2, cpu, (\$8 - \$4) / s, (\$9 - \$5) / s }
    END { printf \"%-16s CPU %5.2f %%   wake-ups %6.1f/s\n\", \"all threads\", total, wakes }"
' _ "$build" "$tune" "$seconds" "$work" "$perf_out" "$window"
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
