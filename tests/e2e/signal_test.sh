#!/usr/bin/env bash
# Signals end the program in a real terminal with status 128 + signal and the
# terminal back in its normal mode (line mode, echo, the cursor shown, the
# main screen): SIGINT, SIGTERM and SIGHUP at the title, in the form, during
# the centring of a long design and at the result screen; Ctrl+C typed at the
# title and at the result screen; every other signal whose default action
# ends the process, in the form; and a crash signal (SIGSEGV sent from
# outside, status 139 as the shell reports a death by signal 11).
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

# The centring of the longest design takes a few tens of milliseconds, too
# short to be caught on the screen; for the centring cases strace holds every
# file open for a millisecond, so its 8,332 table opens last some seconds.
TRACED=0
start() {
  local slow=()
  TRACED=0
  if [[ $1 == centring-* ]]; then
    command -v strace >/dev/null || fail "strace is needed to slow the centring"
    slow=(strace -f -qq --seccomp-bpf -o /dev/null -e trace=openat
      -e inject=openat:delay_exit=1000)
    TRACED=1
  fi
  tmux_start "signal-$1" 80 30 bash -c 'ulimit -c 0; exec "$0" "$@"' \
    env TERM=xterm-256color LANG=C.UTF-8 "${slow[@]}" "$build/vord"
  tmux_wait_for "Press <ENTER> to continue." || fail "$1: no title screen"
}

# The program ended with `want` and left the terminal as it found it.
expect_end() {
  local name=$1 want=$2
  tmux_wait_exit 10 || fail "$name: the program did not end"
  [[ "$EXIT_STATUS" == "$want" ]] || fail "$name: status $EXIT_STATUS, want $want"
  tmux_terminal_restored || fail "$name: terminal not restored: $(cat "$TMUX_STATE/stty")"
  [[ "$(tmux -L "$TMUX_SOCKET" display -p '#{alternate_on}')" == "0" ]] ||
    fail "$name: still on the alternate screen"
  [[ "$(tmux -L "$TMUX_SOCKET" display -p '#{cursor_flag}')" == "1" ]] ||
    fail "$name: the cursor is still hidden"
  tmux_stop
}

# The program's pid: the wrapper's child runs env, which becomes vord (or
# strace, whose child is vord).
program_pid() {
  local pid
  pid=$(tmux_program_pid) || fail "no program pid"
  if ((TRACED)); then pid=$(pgrep -P "$pid" | head -n 1) || fail "no traced program pid"; fi
  echo "$pid"
}

# Brings the program from its title screen to `place`.
go_to() {
  case $1 in
    title) ;;
    form)
      tmux_keys Enter
      tmux_wait_for "Select NPN or PNP" || fail "$1: no form"
      ;;
    centring) # PNP 3 V into 1 ohm at 1 %: thousands of steps, each opening a table
      tmux_keys Enter
      tmux_wait_for "Select NPN or PNP" || fail "$1: no form"
      for answer in P -3 "" 0.1 1; do tmux_keys -- "$answer" Enter; done
      tmux_wait_for "Resistor tolerance" || fail "$1: no tolerance prompt"
      tmux_keys 1 Enter
      tmux_wait_for "CALCULATING Q POINT" 20 || fail "$1: no centring screen"
      ;;
    result)
      tmux_keys Enter
      tmux_wait_for "Select NPN or PNP" || fail "$1: no form"
      for answer in N 12 "" 0.1 "" 5; do tmux_keys -- "$answer" Enter; done
      tmux_wait_for "Do you wish to do another Y/N" 60 || fail "$1: no result screen"
      ;;
  esac
}

# Every terminating signal at every place: 128 + signal, terminal restored.
for place in title form centring result; do
  for signal in INT TERM HUP; do
    start "$place-$signal"
    go_to "$place"
    kill "-$signal" "$(program_pid)"
    case $signal in INT) want=130 ;; TERM) want=143 ;; HUP) want=129 ;; esac
    expect_end "SIG$signal at the $place" "$want"
  done
done

# Ctrl+C typed at the keyboard, at the title and at the result screen.
for place in title result; do
  start "$place-ctrl-c"
  go_to "$place"
  tmux_keys C-c
  expect_end "Ctrl+C at the $place" 130
done

# Every other signal whose default action ends the process, in the form:
# the terminal restored, then the end by that same signal.
for signal in USR1 USR2 ALRM PIPE XCPU XFSZ VTALRM PROF SYS TRAP IO PWR STKFLT RTMIN RTMAX; do
  start "form-$signal"
  go_to form
  kill "-$signal" "$(program_pid)"
  want=$((128 + $(kill -l "$signal")))
  expect_end "SIG$signal in the form" "$want"
done

start sigsegv
kill -SEGV "$(program_pid)"
expect_end "SIGSEGV at the title" 139

echo "signal_test: ok"
