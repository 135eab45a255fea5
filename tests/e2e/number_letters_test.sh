#!/usr/bin/env bash
# Scale letters typed in a real terminal: the worked example's form with the
# input typed as 470µ (UTF-8, through the terminal's key translation) and the
# load as 10k gives the result screen of 0.00047 V into 10000 ohm, the very
# panel vord-batch gives for the same design; a blank before the letter
# ("100 m") leaves it text, and 100 V is refused.

source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

[[ -x "$build/vord" && -x "$build/vord-batch" ]] || fail "no programs in $build"

export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmux_start numbers 80 30 "$build/vord"
tmux_wait_for "continue." || fail "no title screen"
tmux_keys Enter
tmux_wait_for "Select NPN" || fail "no form"
tmux_keys N Enter 12 Enter Enter
tmux_wait_for "RMS volts" || fail "no input prompt"
tmux_keys "100 m" Enter
tmux_wait_for "Beyond design range." || fail "100 m was not read as 100 V"
tmux_keys Enter
tmux_keys "470µ" Enter
tmux_wait_for "(in ohms)" || fail "470µ was refused: $(tmux_screen)"
tmux_keys 10k Enter 5 Enter
tmux_wait_for "Do you wish to do another" 30 || fail "no result screen"

expected=$(echo 'N,12,,470u,10000,5' | "$build/vord-batch" |
  python3 -c 'import json, sys; print(json.loads(sys.stdin.readline())["panel"]["AV"].strip())')
[[ -n "$expected" ]] || fail "vord-batch gave no panel"
screen=$(tmux_screen)
grep -qF ".00047 Volts" <<<"$screen" || fail "the panel does not show Vin .00047 Volts"
grep -qF "$expected" <<<"$screen" || fail "the panel's AV is not vord-batch's $expected"

tmux_keys n
tmux_wait_exit 10 || fail "vord did not end after N"
[[ "$EXIT_STATUS" == 0 ]] || fail "vord ended with status $EXIT_STATUS"
echo "number_letters_test: ok"
