# Shared helpers for the end-to-end tests that drive the real program in tmux.
# Each test starts its own tmux server (-L) and ends only that server.
#
#   tmux_start NAME COLS ROWS CMD...   start a server with one pane running CMD
#                                      through a wrapper that records, when CMD
#                                      ends, its exit status and `stty -a`
#   tmux_keys KEYS...                  send-keys to the pane
#   tmux_screen                        the pane's text (capture-pane -p)
#   tmux_row N                         row N (from 1) of the pane
#   tmux_wait_for TEXT [SECONDS]       wait until TEXT shows in the pane
#   tmux_wait_exit [SECONDS]           wait until CMD ended; sets EXIT_STATUS
#   tmux_program_pid                   pid of CMD
#   tmux_keys_read                     whether CMD has read every key sent
#   tmux_stop                          kill the server (also when the script ends)

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

TMUX_SOCKET=""
TMUX_STATE=""

tmux_start() {
  local name=$1 cols=$2 rows=$3
  shift 3
  TMUX_SOCKET="vord-$name-$$"
  TMUX_STATE=$(mktemp -d)
  local cmd
  printf -v cmd '%q ' "$@"
  cat >"$TMUX_STATE/run.sh" <<WRAP
#!/usr/bin/env bash
trap : INT TERM HUP
stty sane
echo \$\$ >"$TMUX_STATE/wrapper.pid"
$cmd
echo \$? >"$TMUX_STATE/status.tmp"
stty -a >"$TMUX_STATE/stty"
mv "$TMUX_STATE/status.tmp" "$TMUX_STATE/status"
exec sleep 600
WRAP
  chmod +x "$TMUX_STATE/run.sh"
  TERM=xterm-256color tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x "$cols" -y "$rows" \
    "$TMUX_STATE/run.sh"
  tmux -L "$TMUX_SOCKET" set-option -g status off >/dev/null
}

tmux_keys() { tmux -L "$TMUX_SOCKET" send-keys "$@"; }
tmux_screen() { tmux -L "$TMUX_SOCKET" capture-pane -p; }
tmux_row() { tmux_screen | sed -n "${1}p"; }

tmux_wait_for() {
  local text=$1 seconds=${2:-10} i
  for ((i = 0; i < seconds * 10; i++)); do
    if tmux_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $text" >&2
  tmux_screen >&2
  return 1
}

tmux_wait_exit() {
  local seconds=${1:-10} i
  for ((i = 0; i < seconds * 10; i++)); do
    if [ -f "$TMUX_STATE/status" ]; then
      EXIT_STATUS=$(cat "$TMUX_STATE/status")
      return 0
    fi
    sleep 0.1
  done
  echo "timed out waiting for the program to end" >&2
  return 1
}

tmux_program_pid() {
  local i
  for ((i = 0; i < 50; i++)); do
    if [ -s "$TMUX_STATE/wrapper.pid" ]; then
      local pid
      pid=$(pgrep -P "$(cat "$TMUX_STATE/wrapper.pid")" | head -n 1)
      [ -n "$pid" ] && { echo "$pid"; return 0; }
    fi
    sleep 0.1
  done
  return 1
}

tmux_keys_read() {
  local tty
  tty=$(tmux -L "$TMUX_SOCKET" display -p '#{pane_tty}') && nothing_to_read "$tty"
}

# The terminal is in its normal mode again: line mode and echo on.
tmux_terminal_restored() {
  grep -qE '(^| )icanon( |$)' "$TMUX_STATE/stty" && grep -qE '(^| )echo( |$)' "$TMUX_STATE/stty"
}

# Where `tmux -L NAME` keeps its server's socket.
tmux_socket_path() { echo "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$1"; }

tmux_stop() {
  # The pane's wrapper outlives the server while the program still runs.
  local wrapper=""
  [ -n "$TMUX_STATE" ] && [ -s "$TMUX_STATE/wrapper.pid" ] && wrapper=$(cat "$TMUX_STATE/wrapper.pid")
  if [ -n "$TMUX_SOCKET" ]; then
    tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null
    # kill-server leaves the socket file behind
    rm -f "$(tmux_socket_path "$TMUX_SOCKET")"
  fi
  [ -n "$wrapper" ] && kill -KILL "$wrapper" 2>/dev/null
  [ -n "$TMUX_STATE" ] && rm -rf "$TMUX_STATE"
  TMUX_SOCKET=""
  TMUX_STATE=""
}

e2e_on_exit tmux_stop
