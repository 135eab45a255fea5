#!/usr/bin/env bash
# A close request or Ctrl+C in the window is seen while the program computes:
# during the long centring (PNP, -3 V, 60 Hz, 0.1 V, 10 ohm, 1 %: 8,332
# steps, each opening the 1 % table once) the program ends with status 0 on
# close and 130 on Ctrl+C after a small part of the steps. The table opens
# are counted with strace attached to the running program.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/xvfb.sh"
close="$build/tests/vord_close_window"

[[ -x "$build/vord-window" ]] || fail "no program at $build/vord-window"
[[ -x "$close" ]] || fail "no window closer at $close"
command -v strace >/dev/null || fail "strace is missing (scripts/setup.sh test installs it)"

STRACE_PID=""
stop_strace() {
  if [[ -n "$STRACE_PID" ]]; then
    kill "$STRACE_PID" 2>/dev/null
    wait "$STRACE_PID" 2>/dev/null
  fi
}
# strace lets go of the program before the program is ended.
e2e_on_exit stop_strace
x_start "$build"

# traced PID TRACER: every thread of PID is traced by TRACER.
traced() {
  local task tracer
  for task in /proc/"$1"/task/*; do
    tracer=$(awk '/^TracerPid:/ { print $2 }' "$task/status" 2>/dev/null)
    [[ "$tracer" == "$2" ]] || return 1
  done
}

kCentringSteps=8332

# opened_at_least COUNT TRACE: the 1 % table was opened COUNT times or more.
opened_at_least() { (($(grep -c 1RESARY.DAT "$2") >= $1)); }

# centre_then HOW STATUS: types the long centring case, waits until its
# steps run, ends the program the way HOW says and checks its status and
# that the centring did not run to its end.
centre_then() {
  local how=$1 status=$2 trace="$X_WORK/trace-$1" i opens
  x_run_window SDL_AUDIODRIVER=dummy
  x_find_window
  # Each open held a millisecond: the centring's 8,332 table opens take a
  # few tens of milliseconds by themselves, too short to end it part way.
  strace -f -qq -e trace=openat -e inject=openat:delay_exit=1000 -e signal=none \
    -o "$trace" -p "$WINDOW_PID" 2>"$X_WORK/strace.err" &
  STRACE_PID=$!
  # strace attaches before it traces anything.
  wait_until 10 traced "$WINDOW_PID" "$STRACE_PID" || fail "$how: strace did not attach"
  # Past the title: PNP, -3 V, 60 Hz, 0.1 V, 10 ohm, 1 %.
  x_answers "" P -3 "" 0.1 10 1
  # The centring is under way once the 1 % table has been opened 100 times.
  wait_until 10 opened_at_least 100 "$trace" || fail "$how: the centring did not start"
  case "$how" in
    close) "$close" "$WINDOW_ID" || fail "cannot send the close request" ;;
    ctrl-c) x_keys ctrl+c ;;
  esac
  x_wait_exit 60 || fail "$how: vord-window did not end"
  [[ "$EXIT_STATUS" == "$status" ]] || fail "$how: status $EXIT_STATUS, not $status"
  wait "$STRACE_PID" 2>/dev/null
  STRACE_PID=""
  opens=$(grep -c '1RESARY.DAT' "$trace")
  ((opens > 0)) || fail "$how: the trace shows no opening of the 1 % table"
  ((opens < kCentringSteps)) ||
    fail "$how: the 1 % table was opened $opens times: the centring ran on"
  [[ ! -s "$X_WORK/stderr" ]] || fail "$how: stderr holds: $(cat "$X_WORK/stderr")"
  echo "$how: ended after $opens of $kCentringSteps centring steps"
}

centre_then close 0
centre_then ctrl-c 130

echo "window_centring_test: ok"
