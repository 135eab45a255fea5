#!/usr/bin/env bash
# The window's bell: never a word on standard error, even where the sound
# library complains (ALSA on a machine without a sound card); a flash of the
# inverted window where no sound device opens, and always with
# VORD_BELL=visual; no flash where the tone can sound.

source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/xvfb.sh"

[[ -x "$build/vord-window" ]] || fail "no program at $build/vord-window"

# A cyan cell of the form, right of its panel (frame pixel 600, 300), in the
# window at 2 x: cyan when shown plainly, its inverse during a flash.
probe="+1200+600"
plain="00AAAA"
inverted="FF5555"

# watch_flash SECONDS: 0 when the probe shows the inverse within SECONDS;
# fails the test when it shows anything but the two colours.
watch_flash() {
  local deadline=$((SECONDS + $1)) colour
  while ((SECONDS < deadline)); do
    colour=$(import -window "$WINDOW_ID" -crop "1x1$probe" +repage -depth 8 -format '%[hex:p{0,0}]' info: 2>/dev/null) ||
      continue
    case "$colour" in
      "$inverted"*) return 0 ;;
      "$plain"*) ;;
      *) fail "the form's background shows colour $colour" ;;
    esac
  done
  return 1
}

# ring: rejects a supply of 0 volts, which rings the bell; the program then
# waits at " Press <ENTER> to try again.".
ring() {
  x_type 0
  x_keys Return
}

# start ENV...: vord-window at the supply prompt.
start() {
  x_run_window "$@"
  x_find_window
  x_keys Return
  x_type N
  x_keys Return
  sleep 0.3
}

# finish NAME: closes the window; vord-window ends with status 0 and has
# written nothing to standard error.
finish() {
  kill -0 "$WINDOW_PID" 2>/dev/null || fail "$1: vord-window ended early: $(cat "$X_WORK/stderr")"
  x_type q
  x_keys Return
  x_wait_exit 10 || fail "$1: vord-window did not end"
  [[ "$EXIT_STATUS" == 0 ]] || fail "$1: status $EXIT_STATUS"
  [[ ! -s "$X_WORK/stderr" ]] || fail "$1: stderr holds: $(cat "$X_WORK/stderr")"
}

# flashes NAME: one of three bells is seen to flash the window.
flashes() {
  local attempt
  for attempt in 1 2 3; do
    ring
    watch_flash 2 && return 0
    x_keys Return  # ends the wait behind the retry text
  done
  fail "$1: the bell did not flash the window"
}

x_start "$build"

sound_card=0
[[ -s /proc/asound/cards ]] && grep -q '^ *[0-9]' /proc/asound/cards && sound_card=1

# ALSA: without a sound card it fails to open and prints its complaints.
start SDL_AUDIODRIVER=alsa
if ((sound_card == 0)); then
  flashes "ALSA without a sound card"
  x_keys Return
else
  ring
  x_keys Return
fi
finish "ALSA"

# A sound device that opens (SDL's dummy device), with VORD_BELL=visual: the
# flash all the same.
start SDL_AUDIODRIVER=dummy VORD_BELL=visual
flashes "VORD_BELL=visual"
x_keys Return
finish "VORD_BELL=visual"

# The dummy device and no setting: the tone, no flash.
start SDL_AUDIODRIVER=dummy
ring
watch_flash 2 && fail "the bell flashed although the sound device opened"
x_keys Return
finish "the sound device"

echo "window_bell_test: ok"
