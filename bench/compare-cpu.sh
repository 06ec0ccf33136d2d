#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Side by side: our player and Audacious from Debian (its Qt "Winamp Classic" skinned interface,
# the closest to our LCD face with its analyser, and its GTK interface), each playing the same
# tune for SECONDS under Xvfb with SDL's dummy output. For every player and tune it prints the
# median of RUNS interleaved runs of: CPU while playing (% of one core, every thread's time from
# the scheduler's counters), peak resident memory, and the time from launch until its window is
# shown; then our figures against Audacious's as ratios. "nebrik +7 fx" is our player with all seven effects switched
# on by clicking their keys.
#
# Out of sight (unless --no-hidden): our player minimised, hidden in the tray by a click on its
# icon (trayer as the tray host), and hidden in the tray with silence detection on, beside
# Audacious's two interfaces minimised. openbox comes in to minimise a window once it is shown
# (the launch figure is taken without a window manager, as in the other runs).
#
# Audacious is never a dependency of the player: it is installed only with
# --install-audacious (apt-get); without it, and without Audacious present, only our player is
# measured.
#
#   bench/compare-cpu.sh [--install-audacious] [--runs N] [--seconds S] [--no-effects]
#                        [--no-hidden] [BUILD_DIR] [TUNE...]
# Tunes default to Bells and Jam Session from the sample folder ($NEBRIK_SAMPLES_DIR, else the
# build's NEBRIK_SAMPLES_DIR setting, else ../shared/sap-samples beside the repository), else the
# fixture tune demo.sap.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
seconds=30
install=0
effects=1
hidden=1
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --install-audacious) install=1 ;;
    --runs) runs=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    --no-effects) effects=0 ;;
    --no-hidden) hidden=0 ;;
    --inside) shift; break ;;  # internal: already under Xvfb
    -h|--help) sed -n '2,/^set /p' "$0" | grep '^#'; exit 0 ;;
    *) args+=("$1") ;;
  esac
  shift
done

if [ "${COMPARE_CPU_INSIDE:-}" != 1 ]; then
  if [ $install = 1 ] && ! command -v audacious >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
      --no-install-recommends audacious audacious-plugins
  fi
  build=$(cd "${args[0]:-$root/build}" && pwd)
  tunes=("${args[@]:1}")
  if [ ${#tunes[@]} = 0 ]; then
    # The build's own sample-folder setting, else the folder beside the repository, as the tests
    # take it.
    samples=${NEBRIK_SAMPLES_DIR:-$(sed -n 's/^NEBRIK_SAMPLES_DIR:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null)}
    samples=${samples:-$root/../shared/sap-samples}
    for name in Bells Jam_Session; do
      [ -f "$samples/$name.sap" ] && tunes+=("$samples/$name.sap")
    done
    [ ${#tunes[@]} = 0 ] && tunes=("$build/bin/tunes/demo.sap")
  fi
  for tool in nebrik nebrik-window-shown; do
    [ -x "$build/bin/$tool" ] || { echo "no $build/bin/$tool: build it first" >&2; exit 1; }
  done
  for tool in openbox xdotool $([ $hidden = 1 ] && echo trayer); do
    command -v $tool >/dev/null || { echo "no $tool (apt-get install $tool)" >&2; exit 1; }
  done
  export COMPARE_CPU_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    "$0" --runs "$runs" --seconds "$seconds" $([ $effects = 1 ] || echo --no-effects) \
    $([ $hidden = 1 ] || echo --no-hidden) --inside "$build" "${tunes[@]}"
fi

# ---- under Xvfb from here on ----
build=$1
shift
tunes=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work" 2>/dev/null || true' EXIT
export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
audacious_present=0
command -v audacious >/dev/null && audacious_present=1


# CPU time of every thread of a process, from the scheduler's nanosecond counters ("tid ns" lines):
# exact, where the tick-sampled utime/stime of /proc/PID/stat over- or under-count programs that
# wake often for short bursts.
thread_times() {
  local task
  for task in /proc/$1/task/*; do
    echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null || echo 0)"
  done
}

# Wake-ups of every thread of a process so far: its voluntary context switches ("tid count").
thread_wakeups() {
  local task
  for task in /proc/$1/task/*; do
    echo "${task##*/} $(awk '/^voluntary_ctxt/ { print $2 }' "$task/status" 2>/dev/null || echo 0)"
  done
}

# cpu_percent BEFORE AFTER SECONDS: a thread that started in between counts from 0.
cpu_percent() {
  awk -v s="$3" 'NR == FNR { before[$1] = $2; next }
    { used += $2 - ($1 in before ? before[$1] : 0) }
    END { printf "%.2f", 100 * used / 1e9 / s }' <(echo "$1") <(echo "$2")
}

# Our main window is the shown one of the face's size.
main_window() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
    xdotool getwindowgeometry "$id" | grep -q 'Geometry: 278x114' && { echo "$id"; return; }
  done
}

# Switches on the seven effect keys (a row at y 74, 12 pixels apart from x 17).
click_effects() {
  local window
  window=$(main_window "$1")
  [ -n "$window" ] || { echo "main window not found" >&2; return 1; }
  for k in 0 1 2 3 4 5 6; do
    xdotool mousemove --window "$window" $((17 + 12 * k)) 74 click 1
    sleep 0.1
  done
  xdotool mousemove 0 0
}

# Fresh homes for one run; "silence" in the label switches our player's silence detection on.
fresh_home() {  # fresh_home KIND LABEL
  local home=$work/home-$1
  rm -rf "$home"
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  [ -d "$work/audacious$1" ] && mkdir -p "$home/config" && cp -r "$work/audacious$1" "$home/config/audacious"
  case $2 in
    nebrik*silence*) mkdir -p "$home/config/nebrik"
      printf '[OPTIONS]\nSilenceDetection=1\n' >"$home/config/nebrik/nebrik.ini" ;;
  esac
  echo "$home"
}

# A tray host (trayer) at the top left of the screen, which docks the player's icon; its pid.
start_tray_host() {
  trayer --edge top --align left --widthtype pixel --width 64 --height 24 >/dev/null 2>&1 &
  local pid=$! _
  for _ in $(seq 50); do
    xdotool search --onlyvisible --pid $pid >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 0.5
  echo $pid
}

# Takes the player's windows out of sight as the label says; false when they did not go. To
# minimise, it starts openbox (its pid goes to the file $work/manager).
go_out_of_sight() {  # go_out_of_sight LABEL PID TRAY-HOST-PID
  local label=$1 pid=$2 tray=$3 id bar
  case $label in
    *minimised*)
      openbox >/dev/null 2>&1 &
      echo $! >"$work/manager"
      sleep 1.5
      for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
        xdotool windowminimize "$id"
      done ;;
    *tray*)  # trayer packs its single icon at the start of its bar
      bar=$(xdotool search --onlyvisible --pid "$tray" | head -1)
      xdotool mousemove --window "$bar" 8 12 click 1 mousemove 600 600 ;;
    *) return 0 ;;
  esac
  sleep 1
  # Our tray icon is a window of the player that stays shown; its main window must go.
  case $label in
    nebrik*) [ -z "$(main_window "$pid")" ] ;;
    *) ! xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 ;;
  esac
}

# Audacious's settings for an interface: SDL output only, that interface only. Made once from
# the plugin registry a first start writes.
prepare_audacious() {  # prepare_audacious KIND(-Q|-G) IFACE-LIBRARY
  local kind=$1 iface=$2 home=$work/prime$1
  mkdir -p "$home/config" "$home/runtime"
  chmod 700 "$home/runtime"
  (
    export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
    audacious "$kind" >/dev/null 2>&1 &
    pid=$!
    sleep 4
    kill -TERM $pid
    wait $pid 2>/dev/null || true
  )
  local registry=$home/config/audacious/plugin-registry
  [ -f "$registry" ] || { echo "Audacious wrote no plugin registry" >&2; return 1; }
  awk -v iface="$iface" '
    /^[a-z]+ \// { type = $1; path = $2 }
    /^enabled / && type == "output" { $0 = "enabled " (path ~ /\/sdlout\.so$/ ? 1 : 0) }
    /^enabled / && type == "iface" { $0 = "enabled " (path ~ ("/" iface "\\.so$") ? 1 : 0) }
    { print }' "$registry" >"$registry.new"
  mv "$registry.new" "$registry"
  rm -f "$home/config/audacious/playlist-state" "$home/config/audacious/playlists/"*
  cp -r "$home/config/audacious" "$work/audacious$kind"
}

# per_second BEFORE AFTER SECONDS: the growth of "tid count" lines, per second (wake-ups).
per_second() {
  awk -v s="$3" 'NR == FNR { before[$1] = $2; next }
    { grown += $2 - ($1 in before ? before[$1] : 0) }
    END { printf "%.1f", grown / s }' <(echo "$1") <(echo "$2")
}

# measure LABEL KIND TUNE: prints "cpu% rssMiB launchMs wakeups/s" for one run. The launch time is the
# X server's report of the first window mapped (nebrik-window-shown), not a poll.
measure() {
  local label=$1 kind=$2 tune=$3 home pid="" window="" launch="" cpu0 cpu1 rss tray="" wake0 wake1
  home=$(fresh_home "$kind" "$label")
  case $label in *tray*) tray=$(start_tray_host) ;; esac
  read -r launch pid window < <(
    export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
      XDG_RUNTIME_DIR=$home/runtime
    case $label in
      nebrik*) exec "$build/bin/nebrik-window-shown" "$build/bin/nebrik" "$tune" ;;
      *) exec "$build/bin/nebrik-window-shown" audacious "$kind" "$tune" ;;
    esac 2>/dev/null
  ) || true
  [ -n "$window" ] || { echo "$label: no window shown" >&2; return 1; }
  launch=$(printf '%.0f' "$launch")
  [ "$label" = "nebrik +7 fx" ] && click_effects $pid
  go_out_of_sight "$label" $pid "$tray" || echo "$label: a window is still shown" >&2
  sleep 3  # past start-up: steady playing
  cpu0=$(thread_times $pid)
  wake0=$(thread_wakeups $pid)
  sleep "$seconds"
  cpu1=$(thread_times $pid)
  wake1=$(thread_wakeups $pid)
  rss=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
  kill -TERM $pid
  while kill -0 $pid 2>/dev/null; do sleep 0.1; done
  [ -z "$tray" ] || { kill $tray; wait $tray 2>/dev/null || true; }
  if [ -f "$work/manager" ]; then
    kill "$(cat "$work/manager")" 2>/dev/null || true
    rm -f "$work/manager"
  fi
  sleep 2  # the next player starts on a settled machine
  echo "$(cpu_percent "$cpu0" "$cpu1" "$seconds") $(awk -v r="$rss" 'BEGIN { printf "%.1f", r / 1024 }') $launch" \
    "$(per_second "$wake0" "$wake1" "$seconds")"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

players=("nebrik:-")
[ $effects = 1 ] && players+=("nebrik +7 fx:-")
[ $hidden = 1 ] && players+=("nebrik minimised:-" "nebrik in the tray:-" "nebrik tray, silence:-")
if [ $audacious_present = 1 ]; then
  prepare_audacious -Q skins-qt && players+=("Audacious Qt skinned:-Q") &&
    { [ $hidden = 0 ] || players+=("Audacious Qt minimised:-Q"); }
  prepare_audacious -G gtkui && players+=("Audacious GTK:-G") &&
    { [ $hidden = 0 ] || players+=("Audacious GTK minimised:-G"); }
else
  echo "(Audacious is not installed: its columns are left out and only our player is" \
    "measured; --install-audacious adds it)"
fi

echo "CPU while playing (% of one core), wake-ups (per second, every thread), peak RSS (MiB)," \
  "launch to window (ms):" \
  "median of $runs runs of $seconds s, interleaved"
for tune in "${tunes[@]}"; do
  name=$(basename "$tune" .sap)
  declare -A cpu=() rss=() launch=() wakes=()
  for run in $(seq "$runs"); do
    # Each run starts with another player, so none always follows the same one.
    for k in $(seq 0 $((${#players[@]} - 1))); do
      entry=${players[$(( (k + run - 1) % ${#players[@]} ))]}
      label=${entry%%:*} kind=${entry##*:}
      read -r c r l w < <(measure "$label" "$kind" "$tune") || continue
      cpu[$label]+="$c "
      rss[$label]+="$r "
      launch[$label]+="$l "
      wakes[$label]+="$w "
      echo "  run $run $name $label: cpu $c %, $w wake-ups/s, rss $r MiB, launch $l ms" >&2
    done
  done
  echo "== $name"
  declare -A mcpu=() mrss=() mlaunch=() mwakes=()
  for entry in "${players[@]}"; do
    label=${entry%%:*}
    [ -n "${cpu[$label]:-}" ] || { printf '  %-22s no figures\n' "$label"; continue; }
    mcpu[$label]=$(tr ' ' '\n' <<<"${cpu[$label]}" | grep . | median)
    mrss[$label]=$(tr ' ' '\n' <<<"${rss[$label]}" | grep . | median)
    mlaunch[$label]=$(tr ' ' '\n' <<<"${launch[$label]}" | grep . | median)
    mwakes[$label]=$(tr ' ' '\n' <<<"${wakes[$label]}" | grep . | median)
    printf '  %-24s CPU %5.2f %%   wake-ups %5.1f/s   peak RSS %6.1f MiB   launch to window %5.0f ms\n' \
      "$label" "${mcpu[$label]}" "${mwakes[$label]}" "${mrss[$label]}" "${mlaunch[$label]}"
  done
  for peer in "Audacious Qt skinned" "Audacious GTK"; do
    [ -n "${mcpu[$peer]:-}" ] && [ -n "${mcpu[nebrik]:-}" ] || continue
    awk -v a="${mcpu[nebrik]}" -v b="${mcpu[$peer]}" -v c="${mrss[nebrik]}" -v d="${mrss[$peer]}" \
      -v e="${mlaunch[nebrik]}" -v f="${mlaunch[$peer]}" -v p="$peer" 'BEGIN {
        printf "  nebrik / %-21s CPU %.2f   memory %.2f   launch %.2f\n", p, (b > 0 ? a / b : 0),
          (d > 0 ? c / d : 0), (f > 0 ? e / f : 0) }'
  done
  for peer in "Audacious Qt minimised" "Audacious GTK minimised"; do
    [ -n "${mcpu[$peer]:-}" ] && [ -n "${mcpu[nebrik minimised]:-}" ] || continue
    awk -v a="${mcpu[nebrik minimised]}" -v b="${mcpu[$peer]}" -v p="$peer" 'BEGIN {
        printf "  nebrik minimised / %-23s CPU %.2f\n", p, (b > 0 ? a / b : 0) }'
  done
  unset cpu rss launch wakes mcpu mrss mlaunch mwakes
done
