#!/usr/bin/env bash
# vord-window without any audio device (SDL cannot start its audio at all):
# a rejected supply voltage sounds the bell, silently, and the message shows;
# closing the window there, mid-form, the way a window manager does, ends
# the program with status 0 and leaves nothing behind: no process, no window,
# no file, no message.

source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/xvfb.sh"
render="$build/tests/vord_render_png"
close="$build/tests/vord_close_window"

[[ -x "$build/vord-window" ]] || fail "no program at $build/vord-window"
[[ -x "$render" ]] || fail "no picture helper at $render"
[[ -x "$close" ]] || fail "no window closer at $close"

x_start "$build"

# NPN, then a supply of 0 volts: rejected with the bell, and the program waits
# at " Press <ENTER> to try again." (row 8, column 8, the cursor behind it).
"$render" "$X_WORK/rejected-text.png" '\nN\n0\n' || fail "cannot render the rejected supply"
x_text_frame "$X_WORK/rejected-text.png" "$X_WORK/rejected.png"

x_run_window SDL_AUDIODRIVER=no-such-audio-driver
x_find_window

x_keys Return
x_type N
x_keys Return
x_type 0
x_keys Return

# The cursor stands behind the retry text, at row 8, column 36: x 280-287,
# y 40 + 112 + 13 .. 14.
x_wait_picture "$X_WORK/rejected.png" 20 "280,165 287,166" ||
  fail "the rejected supply differs from the scripted host's in $X_DIFFERENCE pixels"

pid=$WINDOW_PID
"$close" "$WINDOW_ID" || fail "cannot send the close request"
x_wait_exit 10 || fail "vord-window did not end when its window was closed"
[[ "$EXIT_STATUS" == 0 ]] || fail "closing the window ended vord-window with status $EXIT_STATUS"

[[ ! -s "$X_WORK/stderr" ]] || fail "vord-window wrote to stderr: $(cat "$X_WORK/stderr")"
[[ ! -s "$X_WORK/stdout" ]] || fail "vord-window wrote to stdout: $(cat "$X_WORK/stdout")"
[[ -z "$(ls -A "$X_WORK/run")" ]] || fail "vord-window left files: $(ls -A "$X_WORK/run")"
left=$(xwininfo -root -children | grep -c '^ *0x' || true)
[[ "$left" == 0 ]] || fail "$left windows are left on the display"
kill -0 "$pid" 2>/dev/null && fail "vord-window (pid $pid) is still running"

echo "window_noaudio_test: ok"
