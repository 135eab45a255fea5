#!/usr/bin/env bash
# The parameter form in a real terminal: the title screen, a whole form typed
# with one rejected supply on the way, S at the tolerance prompt for an empty
# form, then Q at its supply prompt, which must end the program with status 0
# and leave the terminal in its normal mode.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
program="$build/vord"
socket="vord-form-$$"
work=$scratch

tmux_() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
stop_tmux() {
  tmux_ kill-server >/dev/null 2>&1
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"  # kill-server leaves it
}
e2e_on_exit stop_tmux

[[ -x "$program" ]] || fail "no program at $program"

cat >"$work/tmux.conf" <<CONF
set -g status off
set -g remain-on-exit on
set -g default-terminal xterm-256color
CONF

# The pane runs the program, then records how it ended and the terminal modes.
cat >"$work/run.sh" <<RUN
export TERM=xterm-256color
cd "$build" || exit 1
"$program"
echo \$? >"$work/status.tmp"
stty -a >"$work/stty"
mv "$work/status.tmp" "$work/status"
RUN

tmux_ new-session -d -s form -x 80 -y 25 "bash $work/run.sh"
pane=form:0.0

# Line `row` of the pane, padded with blanks to 80 columns.
line() {
  tmux_ capture-pane -p -t "$pane" | sed -n "${1}p" | awk '{ printf "%-80s", $0 }'
}

# `length` characters of the pane from (`row`, `column`), both from 1.
at() {
  line "$1" | cut -c "$2-$(($2 + $3 - 1))"
}

show_screen() {
  echo "---- screen ----" >&2
  tmux_ capture-pane -p -t "$pane" | cat -n >&2
  echo "----------------" >&2
}

# Waits until `text` stands at (`row`, `column`); fails after about 30 s.
wait_for() {
  local row=$1 column=$2 text=$3 tries=0
  while [[ "$(at "$row" "$column" "${#text}")" != "$text" ]]; do
    if ((++tries > 300)); then
      show_screen
      fail "waited for '$text' at row $row, column $column"
    fi
    sleep 0.1
  done
}

expect_at() {
  local row=$1 column=$2 text=$3
  local seen
  seen=$(at "$row" "$column" "${#text}")
  if [[ "$seen" != "$text" ]]; then
    record_failure "row $row, column $column: expected '$text', saw '$seen'"
  fi
}

expect_cursor() {
  local row=$1 column=$2 seen
  seen=$(tmux_ display-message -p -t "$pane" '#{cursor_y} #{cursor_x}')
  if [[ "$seen" != "$((row - 1)) $((column - 1))" ]]; then
    record_failure "cursor expected at row $row, column $column; tmux says (0-based) $seen"
  fi
}

answer() {
  [[ -n "$1" ]] && tmux_ send-keys -t "$pane" -l -- "$1"
  tmux_ send-keys -t "$pane" Enter
}

blank80=$(printf '%80s' '')
header="             VORD - COMMON EMITTER VOLTAGE DIVIDER BIASED AMPLIFIER             "
footer="   Provide the required parameters then <ENTER>; <Q> to QUIT;  <S> START OVER   "

size=$(tmux_ display-message -p -t "$pane" '#{pane_width}x#{pane_height}')
[[ "$size" == "80x25" ]] || fail "pane is $size, not 80x25"

# Title screen, then the empty form with only the polarity prompt drawn.
wait_for 25 29 "Press <ENTER> to continue."
answer ""
wait_for 2 1 "$header"
wait_for 4 8 " Select NPN or PNP (Type <N> or <P>)"
expect_at 25 1 "$footer"
expect_at 5 8 " On <ENTER> computer defaults to NPN."
expect_at 7 1 "$blank80"
expect_cursor 4 46

answer "N"
wait_for 7 8 " Vcc (in volts)="
expect_cursor 7 26

# A rejected supply: message over the prompt row, retry text below it.
answer "-5"
wait_for 7 8 " NPN design requires +Vcc supply.                       "
expect_at 8 8 " Press <ENTER> to try again."
expect_cursor 8 36
answer "S"
wait_for 8 8 "$(printf '%65s' '')"
expect_at 7 8 " Vcc (in volts)=                                                 "
expect_cursor 7 26

answer "12"
wait_for 9 8 " Lowest expected frequency of input signal (in hertz)="
answer ""
wait_for 12 8 " Maximum magnitude of the input signal (in RMS volts)="
answer "0.1"
wait_for 14 8 " The load resistance (in ohms)="
answer ""
wait_for 17 8 " Resistor tolerance (1, 5, or 10)="
expect_cursor 17 44

expected_form=(
  "$blank80"
  "$header"
  "$blank80"
  "        Select NPN or PNP (Type <N> or <P>)  N                                  "
  "        On <ENTER> computer defaults to NPN.                                    "
  "$blank80"
  "        Vcc (in volts)=  12                                                     "
  "$blank80"
  "        Lowest expected frequency of input signal (in hertz)=  60               "
  "        On <ENTER> or 0 computer defaults to 60.                                "
  "$blank80"
  "        Maximum magnitude of the input signal (in RMS volts)=  0.1              "
  "$blank80"
  "        The load resistance (in ohms)=  1000                                    "
  "        On <ENTER> or 0 computer will assume 1000 ohms.                         "
  "$blank80"
  "        Resistor tolerance (1, 5, or 10)=                                       "
  "        On <ENTER> computer defualts to 1%.                                     "
)
for ((row = 19; row <= 24; row++)); do expected_form+=("$blank80"); done
expected_form+=("$footer")
for ((row = 1; row <= 25; row++)); do
  expect_at "$row" 1 "${expected_form[row - 1]}"
done

# S at the tolerance prompt: the next pass shows the empty form again.
answer "start"
wait_for 7 1 "$blank80"
wait_for 4 8 " Select NPN or PNP (Type <N> or <P>)"
expect_at 4 44 "       "
answer "N"
wait_for 7 8 " Vcc (in volts)="

# Q at the supply prompt ends the program.
answer "Q"
tries=0
until [[ -f "$work/status" ]]; do
  if ((++tries > 300)); then
    show_screen
    fail "the program did not end after Q"
  fi
  sleep 0.1
done
status=$(cat "$work/status")
if [[ "$status" != "0" ]]; then
  record_failure "exit status $status"
fi
for mode in icanon echo icrnl opost; do
  if ! grep -Eq "(^|[[:space:]])$mode([[:space:]]|$)" "$work/stty"; then
    record_failure "terminal left without $mode:"
    cat "$work/stty" >&2
  fi
done
if [[ "$(tmux_ display-message -p -t "$pane" '#{alternate_on}')" != "0" ]]; then
  record_failure "the terminal is still on the alternate screen"
fi

((E2E_FAILURES == 0)) || show_screen
e2e_finish "form e2e: ok"
