#!/usr/bin/env bash
# The command lines of vord and vord-window: --help and --version answer on
# standard output with status 0; any other argument gets the usage on
# standard error with status 2. Without a display (DISPLAY unset, empty, or
# naming a display with no server) vord-window, and vord without a terminal
# and with an empty DISPLAY, end at once with status 1 and one line saying
# that no display could be opened.

source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

# run NAME CMD...: runs CMD with no terminal (a hang ends after 10 s, as a
# failure), keeping its status in $status and its output in $scratch/NAME.*
run() {
  local name=$1
  shift
  timeout 10 "$@" </dev/null >"$scratch/$name.out" 2>"$scratch/$name.err"
  status=$?
  [[ $status != 124 ]] || fail "$name: still running after 10 s"
}

for program in vord vord-window; do
  [[ -x "$build/$program" ]] || fail "no program at $build/$program"

  run help "$build/$program" --help
  [[ $status == 0 ]] || fail "$program --help: status $status"
  grep -q "^Usage: $program " "$scratch/help.out" || fail "$program --help: no usage line"
  for word in vord-window vord-batch vord-report Backspace VORD_BELL VORD_SCALE 5RESARY.DAT "$build/ZARNO"; do
    grep -qF -- "$word" "$scratch/help.out" || fail "$program --help does not mention $word"
  done
  [[ ! -s "$scratch/help.err" ]] || fail "$program --help wrote to stderr"

  run version "$build/$program" --version
  [[ $status == 0 ]] || fail "$program --version: status $status"
  grep -qE "^$program [0-9]+\.[0-9]+\.[0-9]+$" "$scratch/version.out" ||
    fail "$program --version printed: $(cat "$scratch/version.out")"

  # Text that cannot be written is not an answer.
  for option in --help --version; do
    timeout 10 "$build/$program" "$option" </dev/null >/dev/full 2>"$scratch/full.err"
    status=$?
    [[ $status == 4 ]] || fail "$program $option > /dev/full: status $status, not 4"
    grep -q "could not be written" "$scratch/full.err" || fail "$program $option > /dev/full said nothing"
  done

  for bad in -h --nonsense extra "--help --version" ""; do
    # shellcheck disable=SC2086 # the two-word case is meant to split
    if [[ -z "$bad" ]]; then run bad "$build/$program" ""; else run bad "$build/$program" $bad; fi
    [[ $status == 2 ]] || fail "$program '$bad': status $status, not 2"
    grep -q "^Usage: $program " "$scratch/bad.err" || fail "$program '$bad': no usage on stderr"
    [[ ! -s "$scratch/bad.out" ]] || fail "$program '$bad' wrote to stdout"
  done
done

# A display number with no server behind it.
free=4242
while [[ -e "/tmp/.X11-unix/X$free" || -e "/tmp/.X$free-lock" ]]; do free=$((free + 1)); done

# no_display NAME ENV...: vord-window ends with status 1 and exactly one line
# on stderr, saying no display could be opened.
no_display() {
  local name=$1
  shift
  run "$name" env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@"
  [[ $status == 1 ]] || fail "$name: status $status, not 1"
  [[ $(wc -l <"$scratch/$name.err") == 1 ]] || fail "$name: stderr holds: $(cat "$scratch/$name.err")"
  grep -q "no display could be opened" "$scratch/$name.err" ||
    fail "$name: stderr says: $(cat "$scratch/$name.err")"
}
no_display window-unset -u DISPLAY "$build/vord-window"
no_display window-empty DISPLAY= "$build/vord-window"
no_display window-no-server "DISPLAY=:$free" "$build/vord-window"
no_display vord-empty DISPLAY= "$build/vord"
no_display vord-no-server "DISPLAY=:$free" "$build/vord"

echo "command_line_test: ok"
