#!/usr/bin/env bash
# The real vord-window on a display of its own: the title screen equals the
# scripted host's picture of it (the blinking cursor aside, which must be seen
# both lit and dark), the worked example typed with xdotool reaches the result
# screen, whose picture equals the scripted host's pixel for pixel once the
# window's scale is undone, and N ends the program with status 0.

source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/xvfb.sh"
render="$build/tests/vord_render_png"

[[ -x "$build/vord-window" ]] || fail "no program at $build/vord-window"
[[ -x "$render" ]] || fail "no picture helper at $render"

x_start "$build"

# What the scripted host shows: the title screen (no keys yet) and the result
# screen of the worked example (NPN, 12 V, 60 Hz, 0.1 V, 1000 ohm, 5 %).
"$render" "$X_WORK/title-text.png" || fail "cannot render the title screen"
x_text_frame "$X_WORK/title-text.png" "$X_WORK/title.png"
"$render" "$X_WORK/result.png" '\nN\n12\n\n0.1\n\n5\n' || fail "cannot render the result screen"

x_run_window SDL_AUDIODRIVER=dummy
x_find_window

# The cursor waits at row 25, column 55 (x 432-439), on its pixel rows 13 and
# 14 (y 437-438 in the frame, below the 40-row band).
cursor_cell="432,437 439,438"
x_wait_picture "$X_WORK/title.png" 20 "$cursor_cell" ||
  fail "the title screen differs from the scripted host's in $X_DIFFERENCE pixels"

# The cursor under "continue." blinks: bright white (the bar's text colour)
# when lit, the bar's blue when dark.
seen_lit=0
seen_dark=0
for ((i = 0; i < 100 && (seen_lit == 0 || seen_dark == 0); i++)); do
  x_unscaled_shot "$X_WORK/cursor.png" || continue
  colour=$(convert "$X_WORK/cursor.png" -format '%[hex:p{435,437}]' info:)
  case "$colour" in
    FFFFFF*) seen_lit=1 ;;
    0000AA*) seen_dark=1 ;;
    *) fail "the cursor cell shows colour $colour" ;;
  esac
  sleep 0.05
done
((seen_lit == 1)) || fail "the cursor was never lit"
((seen_dark == 1)) || fail "the cursor never went dark"

# The worked example, typed as a user would.
x_keys Return
x_type N
x_keys Return
x_type 12
x_keys Return Return
x_type 0.1
x_keys Return Return
x_type 5
x_keys Return

x_wait_picture "$X_WORK/result.png" 30 ||
  fail "the result screen differs from the scripted host's in $X_DIFFERENCE pixels"

x_type n
x_wait_exit 10 || fail "vord-window did not end after N"
[[ "$EXIT_STATUS" == 0 ]] || fail "vord-window ended with status $EXIT_STATUS"
[[ ! -s "$X_WORK/stderr" ]] || fail "vord-window wrote to stderr: $(cat "$X_WORK/stderr")"

echo "window_test: ok"
