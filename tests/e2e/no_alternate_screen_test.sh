#!/usr/bin/env bash
# On a terminal without an alternate screen (TERM=linux, the Linux console)
# the program's last screen does not stay behind: Q at the form and N at the
# result screen end with status 0 on a cleared terminal.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

expect_cleared() {
  local name=$1
  tmux_wait_exit 10 || fail "$name: the program did not end"
  [[ "$EXIT_STATUS" == 0 ]] || fail "$name: status $EXIT_STATUS"
  if tmux_screen | grep -qE 'VORD|Select NPN|Do you wish'; then
    tmux_screen >&2
    fail "$name: the program's screen stayed on the terminal"
  fi
  tmux_terminal_restored || fail "$name: terminal not restored"
  tmux_stop
}

tmux_start noalt-q 80 30 env TERM=linux LANG=C.UTF-8 "$build/vord"
tmux_wait_for "Press <ENTER> to continue." || fail "no title screen"
tmux_keys Enter
tmux_wait_for "Select NPN or PNP" || fail "no form"
tmux_keys q Enter
expect_cleared "Q at the form"

tmux_start noalt-n 80 30 env TERM=linux LANG=C.UTF-8 "$build/vord"
tmux_wait_for "Press <ENTER> to continue." || fail "no title screen"
tmux_keys Enter
tmux_wait_for "Select NPN or PNP" || fail "no form"
for answer in N 12 "" 0.1 "" 5; do tmux_keys -- "$answer" Enter; done
tmux_wait_for "Do you wish to do another Y/N" 30 || fail "no result screen"
tmux_keys n
expect_cleared "N at the result screen"
echo "no_alternate_screen_test: ok"
