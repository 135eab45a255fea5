#!/usr/bin/env bash
# The worked example typed into the real program in an 80 x 30 terminal: the
# values panel's lines stand at their rows and columns as text; y starts a new,
# empty form; n ends with status 0 and the terminal restored.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

type_worked_example() {
  tmux_wait_for "Select NPN or PNP" || fail "no form"
  for answer in N 12 "" 0.1 "" 5; do tmux_keys -- "$answer" Enter; done
  tmux_wait_for "Do you wish to do another Y/N" 30 || fail "no result screen"
}

tmux_start result 80 30 env TERM=xterm-256color LANG=C.UTF-8 "$build/vord"
tmux_wait_for "Press <ENTER> to continue." || fail "no title screen"
tmux_keys Enter
type_worked_example

# row, column, text: every label at column 3 and every value from its column.
tmux_screen | python3 -c '
import sys
rows = sys.stdin.read().split("\n")
expected = [
    (1, 14, "VORD - COMMON EMITTER VOLTAGE DIVIDER BIASED AMPLIFIER"),
    (3, 3, "RES"), (3, 9, " 14.7 Ω"),
    (4, 3, "R1"), (4, 9, " 100 KΩ"),
    (5, 3, "R2"), (5, 9, " 18 KΩ"),
    (6, 3, "RC"), (6, 9, " 4.7 KΩ"),
    (7, 3, "RE"), (7, 9, " 665 Ω"),
    (8, 3, "C1"), (8, 9, " 6.8 uf"),
    (9, 3, "C2"), (9, 9, " 4.7 uf"),
    (10, 3, "C3"), (10, 9, " 680 uf"),
    (11, 3, "Q1"), (11, 10, "2N5089"),
    (12, 3, "Vcc"), (12, 10, " 12 Vdc"),
    (13, 3, "Vin"), (13, 9, " .1 Volts"),
    (14, 3, "AV"), (14, 9, " 28.63779"),
    (15, 3, "Vout"), (15, 9, "  2.86 volts"),
    (16, 3, "VB"), (16, 10, " 1.9 Vdc"),
    (17, 3, "VE"), (17, 10, " 1.2 Vdc"),
    (18, 3, "VCEQ"), (18, 10, " 2.33  Vdc"),
    (19, 3, "ICQrC"), (19, 10, " 1.46  Vdc"),
    (20, 3, "ICQ"), (20, 9, " 1.764706 ma"),
    (21, 3, "Zin"), (21, 9, " 7172 Ω"),
    (22, 3, "Zout"), (22, 9, " 828 Ω"),
    (28, 25, "Do you wish to do another Y/N"),
]
bad = 0
for row, column, text in expected:
    line = rows[row - 1] if row <= len(rows) else ""
    got = line[column - 1:column - 1 + len(text)]
    if got != text:
        print("row %d column %d: want %r, got %r (%r)" % (row, column, text, got, line), file=sys.stderr)
        bad += 1
sys.exit(1 if bad else 0)
' || fail "the panel is not at its rows and columns"

# y: a new, empty form in text mode.
tmux_keys y
tmux_wait_for "Select NPN or PNP" || fail "y did not start a new form"
row4=$(tmux_row 4)
[[ "$row4" == "        Select NPN or PNP (Type <N> or <P>)"* ]] || fail "new form row 4: $row4"
tmux_screen | grep -q "Vcc (in volts)" && fail "the new form is not empty"

# A second design, then n ends the program.
type_worked_example
tmux_keys n
tmux_wait_exit 10 || fail "n did not end the program"
[[ "$EXIT_STATUS" == 0 ]] || fail "n: status $EXIT_STATUS"
tmux_terminal_restored || fail "terminal not restored: $(cat "$TMUX_STATE/stty")"
echo "result_screen_test: ok"
