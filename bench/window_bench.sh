#!/usr/bin/env bash
# Measures vord-window on a display of its own (Xvfb):
# - CPU while nothing changes but the blinking cursor, on the title screen and
#   on the form, 10 s each, for vord-window and for the X server that shows
#   it (the floor is 0 %: an idle program and an idle server), and as a peer
#   the same title screen presented through SDL's GPU texture path
#   (SDL_FRAMEBUFFER_ACCELERATION=1, software OpenGL under Xvfb), the way the
#   window presented before;
# - how long a close request and Ctrl+C take to end the long centring (PNP,
#   -3 V, 60 Hz, 0.1 V, 10 ohm, 1 %), median of 5 each (goal: within 100 ms).
# usage: window_bench.sh BUILD_DIR
# Prints one "name<TAB>value<TAB>unit" line per figure.
set -u

build=$(cd "${1:?usage: window_bench.sh BUILD_DIR}" && pwd)
source "$(dirname "$0")/../tests/e2e/lib/xvfb.sh"
close="$build/tests/vord_close_window"
ticks=$(getconf CLK_TCK)

trap x_stop EXIT
x_start "$build" >/dev/null

# cpu_ticks PID: user + system time of PID so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# idle_cpu NAME SECONDS: the CPU share of vord-window and Xvfb meanwhile.
idle_cpu() {
  local name=$1 seconds=$2 p0 x0 p1 x1
  sleep 1
  p0=$(cpu_ticks "$WINDOW_PID")
  x0=$(cpu_ticks "$XVFB_PID")
  sleep "$seconds"
  p1=$(cpu_ticks "$WINDOW_PID")
  x1=$(cpu_ticks "$XVFB_PID")
  awk -v d=$((p1 - p0)) -v t="$ticks" -v s="$seconds" -v n="$name" \
    'BEGIN { printf "window CPU, %s\t%.1f\t%%\n", n, 100 * d / t / s }'
  awk -v d=$((x1 - x0)) -v t="$ticks" -v s="$seconds" -v n="$name" \
    'BEGIN { printf "X server CPU, %s\t%.1f\t%%\n", n, 100 * d / t / s }'
}

x_run_window SDL_AUDIODRIVER=dummy
x_find_window
idle_cpu "title screen, cursor blinking" 10
x_keys Return
idle_cpu "form, cursor blinking" 10
x_type q
x_keys Return
x_wait_exit 10

x_run_window SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=1
x_find_window
idle_cpu "title screen, GPU texture path (peer)" 10
x_keys Return
x_type q
x_keys Return
x_wait_exit 10

# end_latency HOW: ms from the request to the end of the program, during the
# long centring.
end_latency() {
  local how=$1 i start end
  x_run_window SDL_AUDIODRIVER=dummy
  x_find_window
  # Past the title: PNP, -3 V, 60 Hz, 0.1 V, 10 ohm, 1 %.
  x_answers "" P -3 "" 0.1 10 1
  sleep 0.3  # well inside the centring's 1.5 s
  start=$(date +%s%N)
  case "$how" in
    close) "$close" "$WINDOW_ID" ;;
    ctrl-c) xdotool key ctrl+c ;;
  esac
  while kill -0 "$WINDOW_PID" 2>/dev/null &&
    [[ "$(cut -d' ' -f3 "/proc/$WINDOW_PID/stat" 2>/dev/null)" == [RSD] ]]; do
    sleep 0.002
  done
  end=$(date +%s%N)
  wait "$WINDOW_PID" 2>/dev/null
  WINDOW_PID=""
  echo $(((end - start) / 1000000))
}

for how in close ctrl-c; do
  runs=()
  for _ in 1 2 3 4 5; do runs+=("$(end_latency "$how")"); done
  median=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p)
  printf 'window %s during the long centring to exit (median of 5)\t%s\tms\n' "$how" "$median"
done
