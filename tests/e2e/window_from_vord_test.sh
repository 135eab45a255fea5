#!/usr/bin/env bash
# vord started without a terminal (standard input and output not terminals)
# while a display is there opens its window: the title screen equals the
# scripted host's picture of it, and closing the window ends with status 0.

source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/xvfb.sh"
render="$build/tests/vord_render_png"
close="$build/tests/vord_close_window"

[[ -x "$build/vord" ]] || fail "no program at $build/vord"
[[ -x "$render" && -x "$close" ]] || fail "no test helpers in $build/tests"

x_start "$build"

"$render" "$X_WORK/title-text.png" || fail "cannot render the title screen"
x_text_frame "$X_WORK/title-text.png" "$X_WORK/title.png"

# x_run_window sends standard output to a file; standard input is /dev/null.
X_PROGRAM=vord x_run_window SDL_AUDIODRIVER=dummy </dev/null
x_find_window
x_wait_picture "$X_WORK/title.png" 20 "432,437 439,438" ||
  fail "vord's window differs from the scripted host's title screen in $X_DIFFERENCE pixels"

"$close" "$WINDOW_ID" || fail "cannot send the close request"
x_wait_exit 10 || fail "vord did not end when its window was closed"
[[ "$EXIT_STATUS" == 0 ]] || fail "closing the window ended vord with status $EXIT_STATUS"
echo "window_from_vord_test: ok"
