#!/usr/bin/env bash
# End of input ends the program with status 0, at once and without a busy
# loop: standard input at its end (/dev/null) in a terminal; the terminal
# going away while SIGHUP is ignored (nohup), so that the program sees its
# keyboard vanish rather than the signal. Without any terminal or display the
# program says what it misses and ends with status 1.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

# Standard input at its end, output to a terminal, no display.
tmux_start eof-null 80 25 bash -c 'exec timeout --foreground 20 "$0" "$@" </dev/null' \
  env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color LANG=C.UTF-8 "$build/vord"
tmux_wait_exit 25 || fail "/dev/null: the program did not end"
[[ "$EXIT_STATUS" == "0" ]] || fail "/dev/null: status $EXIT_STATUS, want 0"
tmux_terminal_restored || fail "/dev/null: terminal not restored"
[[ "$(tmux -L "$TMUX_SOCKET" display -p '#{alternate_on}')" == "0" ]] ||
  fail "/dev/null: still on the alternate screen"
tmux_stop

# The terminal goes away under the waiting program.
tmux_start eof-gone 80 25 bash -c 'trap "" HUP; exec "$0" "$@"' \
  env TERM=xterm-256color LANG=C.UTF-8 "$build/vord"
tmux_wait_for "Press <ENTER> to continue." || fail "gone: no title screen"
pid=$(tmux_program_pid) || fail "gone: no program pid"
tmux -L "$TMUX_SOCKET" kill-server
tmux_wait_exit 10 || fail "gone: the program did not end when its terminal went away"
[[ "$EXIT_STATUS" == "0" ]] || fail "gone: status $EXIT_STATUS, want 0"
kill -0 "$pid" 2>/dev/null && fail "gone: the program is still running"
tmux_stop

# No terminal and no display.
err="$scratch/err"
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$build/vord" </dev/null >/dev/null 2>"$err"
status=$?
message=$(cat "$err")
[[ "$status" == "1" ]] || fail "no terminal: status $status, want 1"
[[ "$message" == "vord: needs a terminal"* ]] || fail "no terminal: message '$message'"

echo "eof_test: ok"
