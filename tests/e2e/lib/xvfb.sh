# Shared helpers for the end-to-end tests that drive the real vord-window on
# a display of their own. Each test starts its own Xvfb and ends only the
# processes it started, by their ids, at the latest when the script ends.
#
#   x_start BUILD                 start Xvfb (1600 x 1200) on a free display;
#                                 sets DISPLAY, X_WORK (a scratch folder)
#   x_run_window ENV...           start BUILD/vord-window in X_WORK with the
#                                 given VAR=value settings; sets WINDOW_PID
#   x_find_window                 wait for its window; sets WINDOW_ID
#   x_unscaled_shot OUT           the window's picture, scale undone, 640 x 480
#   x_text_frame PNG OUT          a 640 x 400 text-screen picture in the
#                                 window's 640 x 480 frame (black bands)
#   x_wait_picture PNG [SECS] [MASK]
#                                 wait until the window shows PNG (640 x 480),
#                                 pixel for pixel outside the MASK rectangle
#                                 ("x1,y1 x2,y2"); sets X_DIFFERENCE
#   x_type TEXT / x_keys KEY...   type into the window / press named keys
#   x_answers ANSWER...           type each answer (may be empty) and Enter
#   x_wait_exit [SECS]            wait until vord-window ended; sets EXIT_STATUS
#   x_stop                        end vord-window (if still running) and Xvfb

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

X_BUILD=""
X_WORK=""
XVFB_PID=""
WINDOW_PID=""
WINDOW_ID=""
EXIT_STATUS=""
X_DIFFERENCE=""

e2e_on_exit x_stop

x_start() {
  X_BUILD=$1
  X_WORK=$(mktemp -d)
  mkdir "$X_WORK/run"
  # Xvfb picks a free display number itself and writes it to fd 3. It must
  # not reset when its last client leaves (-noreset): a reset closes every
  # connection still being opened, so a vord-window starting just as an
  # xdpyinfo or xdotool ends would find no display.
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$X_WORK/display" \
    >"$X_WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local i
  for ((i = 0; i < 100; i++)); do
    if [[ -s "$X_WORK/display" ]] && grep -q '^[0-9]' "$X_WORK/display"; then
      export DISPLAY=":$(head -n 1 "$X_WORK/display")"
      # The number comes when the server listens; wait until it answers.
      for ((i = 0; i < 100; i++)); do
        xdpyinfo >/dev/null 2>&1 && return 0
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
      done
      cat "$X_WORK/xvfb.log" >&2
      fail "Xvfb on $DISPLAY does not answer"
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$X_WORK/xvfb.log" >&2
  fail "Xvfb did not start"
}

x_run_window() {
  (cd "$X_WORK/run" && exec env "$@" "$X_BUILD/${X_PROGRAM:-vord-window}" \
    >"$X_WORK/stdout" 2>"$X_WORK/stderr") &
  WINDOW_PID=$!
}

x_find_window() {
  local i
  for ((i = 0; i < 200; i++)); do
    WINDOW_ID=$(xdotool search --onlyvisible --pid "$WINDOW_PID" 2>/dev/null | head -n 1)
    if [[ -n "$WINDOW_ID" ]]; then
      timeout 10 xdotool windowfocus --sync "$WINDOW_ID" || fail "cannot focus the window"
      return 0
    fi
    kill -0 "$WINDOW_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$X_WORK/stderr" >&2
  fail "vord-window showed no window"
}

# The window's content is the 640 x 480 frame scaled by a whole factor s,
# centred in the window; crop that area and take every s-th pixel.
x_unscaled_shot() {
  local out=$1 raw="$X_WORK/raw.png" size w h s
  import -window "$WINDOW_ID" "png:$raw" 2>/dev/null || return 1
  size=$(identify -format '%w %h' "$raw") || return 1
  read -r w h <<<"$size"
  s=$((w / 640 < h / 480 ? w / 640 : h / 480))
  ((s >= 1)) || return 1
  convert "$raw" -crop "$((640 * s))x$((480 * s))+$(((w - 640 * s) / 2))+$(((h - 480 * s) / 2))" \
    +repage -sample 640x480 "png24:$out"
}

x_text_frame() {
  convert "$1" -background black -gravity center -extent 640x480 "png24:$2"
}

x_wait_picture() {
  local expected=$1 seconds=${2:-20} mask=${3:-} shot="$X_WORK/shot.png" i
  local want="$X_WORK/want.png"
  if [[ -n "$mask" ]]; then
    convert "$expected" -fill black -draw "rectangle $mask" "png24:$want"
  else
    cp "$expected" "$want"
  fi
  X_DIFFERENCE="no picture"
  for ((i = 0; i < seconds * 5; i++)); do
    if x_unscaled_shot "$shot"; then
      [[ -n "$mask" ]] && convert "$shot" -fill black -draw "rectangle $mask" "png24:$shot"
      X_DIFFERENCE=$(compare -metric AE "$want" "$shot" null: 2>&1)
      [[ "$X_DIFFERENCE" == "0" ]] && return 0
    fi
    sleep 0.2
  done
  return 1
}

x_type() { xdotool type --delay 30 -- "$1"; }
x_keys() { xdotool key --delay 30 "$@"; }
x_answers() {
  local answer
  for answer in "$@"; do
    [[ -n "$answer" ]] && x_type "$answer"
    x_keys Return
  done
}

x_wait_exit() {
  local seconds=${1:-10} i
  for ((i = 0; i < seconds * 10; i++)); do
    if ! kill -0 "$WINDOW_PID" 2>/dev/null; then
      wait "$WINDOW_PID"
      EXIT_STATUS=$?
      WINDOW_PID=""
      return 0
    fi
    sleep 0.1
  done
  return 1
}

x_stop() {
  if [[ -n "$WINDOW_PID" ]] && kill -0 "$WINDOW_PID" 2>/dev/null; then
    kill "$WINDOW_PID" 2>/dev/null
    wait "$WINDOW_PID" 2>/dev/null
  fi
  if [[ -n "$XVFB_PID" ]] && kill -0 "$XVFB_PID" 2>/dev/null; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  [[ -n "$X_WORK" ]] && rm -rf "$X_WORK"
  WINDOW_PID=""
  XVFB_PID=""
  X_WORK=""
}
