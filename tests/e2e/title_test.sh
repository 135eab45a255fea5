#!/usr/bin/env bash
# The title screen in a real terminal: its texts at their rows and columns,
# then Enter goes on to the form.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

tmux_start title 80 25 env TERM=xterm-256color LANG=C.UTF-8 "$build/vord"
tmux_wait_for "Press <ENTER> to continue." || fail "no title screen"
[[ "$(tmux -L "$TMUX_SOCKET" display -p '#{alternate_on}')" == "1" ]] ||
  fail "the program does not draw on the alternate screen"
# The cursor shows while the title reads its line, just after "continue.".
[[ "$(tmux -L "$TMUX_SOCKET" display -p '#{cursor_flag} #{cursor_y} #{cursor_x}')" == "1 24 54" ]] ||
  fail "the cursor is not shown at row 25, column 55"

# `length` characters of row `row` from `column` (both from 1).
at() {
  local text
  text=$(tmux_row "$1")
  printf -v text '%-80s' "$text"
  echo "${text:$(($2 - 1)):$3}"
}

expect_at() {
  local row=$1 column=$2 want=$3 got
  got=$(at "$row" "$column" "${#want}")
  [[ "$got" == "$want" ]] || fail "row $row column $column: want '$want', got '$got'"
}

expect_at 2 39 "VORD"
[[ "$(tmux_row 2)" =~ ^\ {38}VORD$ ]] || fail "VORD is not alone in the middle of row 2"
expect_at 5 20 "╔"
expect_at 5 21 "═════════════════════════════════════════"
expect_at 5 62 "╗"
expect_at 6 20 "║"
expect_at 6 21 "        COMMON EMITTER AMPLIFIER"
expect_at 6 62 "║"
expect_at 8 20 "╚"
expect_at 8 62 "╝"
expect_at 9 20 "╔"
expect_at 18 62 "╝"
descriptions=(
  "      The following program computes the"
  " values of the components required to"
  " build a class A common emitter amplifier"
  " with a stiff voltage divider bias using"
  " a single supply rail.  This program"
  " designs with the small  or intermediate"
  " signal amplifier in mind. It will only"
  " compute for input signals up to 1 volt."
)
for i in "${!descriptions[@]}"; do
  expect_at $((10 + i)) 21 "${descriptions[$i]}"
done
expect_at 25 29 "Press <ENTER> to continue."
[[ "$(at 25 1 28)" =~ ^\ {28}$ ]] || fail "row 25 does not begin with 28 blanks"

# The title bar is bright white on blue; the screen around the boxes cyan.
colours=$(tmux -L "$TMUX_SOCKET" capture-pane -p -e | sed -n 2p)
[[ "$colours" == *"48;5;19m"* ]] || fail "the title bar is not blue: $colours"
colours=$(tmux -L "$TMUX_SOCKET" capture-pane -p -e | sed -n 5p)
[[ "$colours" == *"48;5;37m"*"48;5;19m"* ]] || fail "the screen is not cyan beside the blue box: $colours"

tmux_keys Enter
tmux_wait_for "VORD - COMMON EMITTER VOLTAGE DIVIDER BIASED AMPLIFIER" ||
  fail "Enter did not go on to the form"
expect_at 2 14 "VORD - COMMON EMITTER VOLTAGE DIVIDER BIASED AMPLIFIER"
echo "title_test: ok"
