#!/usr/bin/env bash
# Signals end the program in a real terminal with status 128 + signal and the
# terminal back in its normal mode (line mode, echo, the main screen): Ctrl+C
# at the title, SIGTERM in the form, SIGHUP at the title, SIGINT during the
# centring of a long design and at the result screen, and a crash signal
# (SIGSEGV sent from outside, status 139 as the shell reports a death by
# signal 11).
set -u
export LC_ALL=C.UTF-8
build=${1:?usage: signal_test.sh BUILD_DIR}
source "$(dirname "$0")/lib/tmux.sh"
trap tmux_stop EXIT

start() {
  tmux_start "signal-$1" 80 30 bash -c 'ulimit -c 0; exec "$0" "$@"' \
    env TERM=xterm-256color LANG=C.UTF-8 "$build/vord"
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
  tmux_stop
}

# The program's pid: the wrapper's child runs env, which becomes vord.
program_pid() {
  local pid
  pid=$(tmux_program_pid) || fail "no program pid"
  echo "$pid"
}

start ctrl-c
tmux_keys C-c
expect_end "Ctrl+C at the title" 130

start sigterm
tmux_keys Enter
tmux_wait_for "Select NPN or PNP" || fail "SIGTERM: no form"
kill -TERM "$(program_pid)"
expect_end "SIGTERM in the form" 143

start sighup
kill -HUP "$(program_pid)"
expect_end "SIGHUP at the title" 129

start result
tmux_keys Enter
tmux_wait_for "Select NPN or PNP" || fail "result: no form"
for answer in N 12 "" 0.1 "" 5; do tmux_keys "$answer" Enter; done
tmux_wait_for "Do you wish to do another Y/N" 60 || fail "result: no result screen"
tmux_keys C-c
expect_end "Ctrl+C at the result screen" 130

# PNP 3 V into 1 ohm at 1 %: thousands of centring steps, each reading a table.
start centring
tmux_keys Enter
tmux_wait_for "Select NPN or PNP" || fail "centring: no form"
for answer in P -3 "" 0.1 1; do tmux_keys -- "$answer" Enter; done
tmux_wait_for "Resistor tolerance" || fail "centring: no tolerance prompt"
tmux_keys 1 Enter
tmux_wait_for "CALCULATING Q POINT" 20 || fail "centring: no centring screen"
kill -INT "$(program_pid)"
expect_end "SIGINT during the centring" 130

start sigsegv
kill -SEGV "$(program_pid)"
expect_end "SIGSEGV at the title" 139

echo "signal_test: ok"
