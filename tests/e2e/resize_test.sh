#!/usr/bin/env bash
# Terminal size: started in a 40 x 10 terminal the program asks for a larger
# one and holds back keys meanwhile; at 80 x 30 the title shows. Shrunk in the
# middle of the form it asks again and, enlarged, shows the form as it was.
# The result screen needs 80 x 30: at 80 x 25 it asks for that, and shows the
# panel once the terminal is tall enough.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

resize() { tmux -L "$TMUX_SOCKET" resize-window -x "$1" -y "$2"; }

tmux_start resize 40 10 env TERM=xterm-256color LANG=C.UTF-8 "$build/vord"
tmux_wait_for "80 x 25 (now 40 x 10)" || fail "no request to enlarge the terminal"
[[ "$(tmux_row 1)" == "Please enlarge the terminal to at least" ]] ||
  fail "row 1 is '$(tmux_row 1)'"
# An Enter typed while the screen cannot be seen is not taken: it is read
# (and dropped) before the terminal grows.
tmux_keys Enter
wait_until 10 tmux_keys_read || fail "the Enter typed while too small was not read"

resize 80 30
tmux_wait_for "Press <ENTER> to continue." || fail "no title after enlarging"
tmux_screen | grep -qF "Please enlarge" && fail "the request stayed on the screen"
tmux_screen | grep -qF "Select NPN or PNP" && fail "a key typed while too small was taken"

tmux_keys Enter
tmux_wait_for "Select NPN or PNP" || fail "no form"
tmux_keys N Enter
tmux_wait_for "Vcc (in volts)=" || fail "no supply prompt"

resize 50 20
tmux_wait_for "(now 50 x 20)" || fail "no request after shrinking"
resize 80 25
tmux_wait_for "Vcc (in volts)=" || fail "the form did not come back"
tmux_screen | grep -qF "Select NPN or PNP (Type <N> or <P>)  N" || fail "the form lost its answer"

for answer in 12 "" 0.1 "" 5; do tmux_keys "$answer" Enter; done
tmux_wait_for "80 x 30 (now 80 x 25)" 60 || fail "no request for the result screen's size"
resize 80 30
tmux_wait_for "Do you wish to do another Y/N" || fail "no result screen after enlarging"
tmux_screen | grep -qE "^.{2}Q1.{5}2N5089" || { tmux_screen >&2; fail "the panel is not shown as text"; }

tmux_keys n
tmux_wait_exit 10 || fail "n did not end the program"
[[ "$EXIT_STATUS" == "0" ]] || fail "status $EXIT_STATUS after n"
tmux_terminal_restored || fail "terminal not restored"
echo "resize_test: ok"
