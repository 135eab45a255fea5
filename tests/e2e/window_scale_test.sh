#!/usr/bin/env bash
# The window fits its picture to any size: resized, it shows the 640 x 480
# frame at the largest whole factor that fits, centred between black bars,
# pixel for pixel the scripted host's picture; with VORD_SCALE=smooth it
# fills the window's width or height. Under a window manager, F11 makes it
# fullscreen (the whole display, the picture at its largest whole factor)
# and Alt+Enter makes it a window again.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/xvfb.sh"
render="$build/tests/vord_render_png"

[[ -x "$build/vord-window" ]] || fail "no program at $build/vord-window"
[[ -x "$render" ]] || fail "no picture helper at $render"
command -v openbox >/dev/null || fail "openbox is missing (scripts/setup.sh test installs it)"

WM_PID=""
x_stop_window_manager() {
  if [[ -n "$WM_PID" ]] && kill -0 "$WM_PID" 2>/dev/null; then
    kill "$WM_PID" 2>/dev/null
    wait "$WM_PID" 2>/dev/null
  fi
  WM_PID=""
}
e2e_on_exit x_stop_window_manager
x_start "$build"

# A window manager compliant with the EWMH names its check window on the
# root window once it manages the display.
window_manager_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

"$render" "$X_WORK/title-text.png" || fail "cannot render the title screen"
x_text_frame "$X_WORK/title-text.png" "$X_WORK/title.png"
# The cursor's cell (row 25, column 55) differs with its blink.
convert "$X_WORK/title.png" -fill black -draw "rectangle 432,437 439,438" "png24:$X_WORK/want.png"

# window_size: the window's width and height.
window_size() {
  xdotool getwindowgeometry "$WINDOW_ID" | sed -n 's/ *Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p'
}

# shows_at W H X Y FACTOR [SECS]: the window is W x H and shows the title
# screen scaled by FACTOR with its top left at X, Y, black around it.
shows_at() {
  local w=$1 h=$2 x=$3 y=$4 s=$5 seconds=${6:-10} i raw="$X_WORK/raw.png" got
  for ((i = 0; i < seconds * 5; i++)); do
    sleep 0.2
    [[ "$(window_size)" == "$w $h" ]] || continue
    import -window "$WINDOW_ID" "png:$raw" 2>/dev/null || continue
    [[ "$(identify -format '%w %h' "$raw")" == "$w $h" ]] || continue
    convert "$raw" -crop "$((640 * s))x$((480 * s))+$x+$y" +repage -sample 640x480 \
      -fill black -draw "rectangle 432,437 439,438" "png24:$X_WORK/got.png"
    got=$(compare -metric AE "$X_WORK/want.png" "$X_WORK/got.png" null: 2>&1)
    [[ "$got" == 0 ]] || continue
    # Everything outside the picture is black.
    got=$(convert "$raw" -fill black -draw "rectangle $x,$y $((x + 640 * s - 1)),$((y + 480 * s - 1))" \
      -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
    [[ "$got" == 0 ]] && return 0
  done
  fail "the $w x $h window does not show the title at $s x from $x,$y (size $(window_size))"
}

# colour_at X Y: the window's pixel there, as RRGGBB.
colour_at() {
  import -window "$WINDOW_ID" -crop "1x1+$1+$2" +repage -depth 8 -format '%[hex:p{0,0}]' info: 2>/dev/null
}

# Whole factors.
x_run_window SDL_AUDIODRIVER=dummy
x_find_window
shows_at 1280 960 0 0 2
# At the display's top left, so that every size below is on the display.
xdotool windowmove "$WINDOW_ID" 0 0
xdotool windowsize "$WINDOW_ID" 1000 800
shows_at 1000 800 180 160 1
xdotool windowsize "$WINDOW_ID" 1400 1000
shows_at 1400 1000 60 20 2
xdotool windowsize "$WINDOW_ID" 700 1200
shows_at 700 1200 30 360 1
x_keys ctrl+c
x_wait_exit 10 || fail "vord-window did not end on Ctrl+C"
[[ "$EXIT_STATUS" == 130 ]] || fail "Ctrl+C ended vord-window with status $EXIT_STATUS: $(cat "$X_WORK/stderr")"

# Smooth: 1000 x 800 holds 1000 x 750 from row 25; the text screen's cyan
# reaches the window's left edge, and the rows above it are black.
x_run_window SDL_AUDIODRIVER=dummy VORD_SCALE=smooth
x_find_window
xdotool windowsize "$WINDOW_ID" 1000 800
for ((i = 0; i < 50; i++)); do
  sleep 0.2
  [[ "$(window_size)" == "1000 800" && "$(colour_at 1 400)" == 00AAAA ]] && break
done
[[ "$(colour_at 1 400)" == 00AAAA ]] || fail "smooth: the left edge shows $(colour_at 1 400), not cyan"
[[ "$(colour_at 998 400)" == 00AAAA ]] || fail "smooth: the right edge shows $(colour_at 998 400)"
[[ "$(colour_at 500 10)" == 000000 ]] || fail "smooth: the bar above shows $(colour_at 500 10)"
x_keys ctrl+c
x_wait_exit 10 || fail "vord-window did not end on Ctrl+C"

# Fullscreen, under a window manager.
mkdir -p "$X_WORK/home"
HOME="$X_WORK/home" openbox --sm-disable >"$X_WORK/openbox.log" 2>&1 &
WM_PID=$!
wait_until 10 window_manager_ready || fail "openbox did not take the display"
x_run_window SDL_AUDIODRIVER=dummy
x_find_window
x_keys F11
shows_at 1600 1200 160 120 2
x_keys alt+Return
shows_at 1280 960 0 0 2
x_keys alt+KP_Enter
shows_at 1600 1200 160 120 2
x_keys F11
shows_at 1280 960 0 0 2
x_keys Return
x_type q
x_keys Return
x_wait_exit 10 || fail "vord-window did not end"
[[ "$EXIT_STATUS" == 0 ]] || fail "vord-window ended with status $EXIT_STATUS: $(cat "$X_WORK/stderr")"
[[ ! -s "$X_WORK/stderr" ]] || fail "vord-window wrote to stderr: $(cat "$X_WORK/stderr")"

echo "window_scale_test: ok"
