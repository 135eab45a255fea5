# What every end-to-end script shares. Each begins
#
#   source "$(dirname "$0")/lib/common.sh"
#   e2e_start "$@"
#
# and may then source lib/tmux.sh or lib/xvfb.sh, which end what they started
# when the script ends.
#
#   e2e_start BUILD_DIR [...]    sets `build` (the build tree, as an absolute
#                                path) and `scratch` (a folder of the
#                                script's own, removed when it ends); `here`
#                                is this folder's parent, tests/e2e
#   e2e_on_exit COMMAND [ARG...] runs COMMAND when the script ends, however
#                                it ends (the last one given runs first)
#   fail MESSAGE...              the test failed and cannot go on: "FAIL:
#                                MESSAGE" on standard error, status 1 at once
#   record_failure MESSAGE...    one check failed and the others still run:
#                                "FAIL: MESSAGE" on standard error, status 1
#                                when the script ends
#   e2e_finish MESSAGE...        ends the script: status 1 after a recorded
#                                failure, else MESSAGE and status 0
#   wait_until SECONDS COMMAND [ARG...]
#                                runs COMMAND every 50 ms until it succeeds;
#                                status 1 if it did not within SECONDS
#   nothing_to_read FD|PATH      whether the pipe or terminal open on FD
#                                (or the terminal at PATH) holds nothing left
#                                to read: its reader has taken everything
#                                written to it so far
#
# Unset variables are errors (set -u).

[[ -n "${E2E_COMMON_LOADED:-}" ]] && return 0
E2E_COMMON_LOADED=1
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${build:-}
scratch=${scratch:-}
E2E_FAILURES=0
E2E_ON_EXIT=()

e2e_start() {
  build=$(cd "${1:?usage: $(basename "$0") BUILD_DIR}" && pwd) || fail "no build tree at $1"
  scratch=$(mktemp -d) || fail "no scratch folder"
  trap e2e_exit EXIT
  # A script stopped from outside (a timeout, Ctrl+C) still ends what it started.
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

e2e_on_exit() {
  local command
  printf -v command '%q ' "$@"
  E2E_ON_EXIT+=("$command")
}

e2e_exit() {
  local status=$? i
  for ((i = ${#E2E_ON_EXIT[@]} - 1; i >= 0; i--)); do
    eval "${E2E_ON_EXIT[i]}"
  done
  if [[ -n "$scratch" && -d "$scratch" ]]; then
    # A test may have taken the permissions away from what it made.
    chmod -R u+rwx "$scratch" 2>/dev/null
    rm -rf "$scratch"
  fi
  ((status == 0 && E2E_FAILURES > 0)) && status=1
  exit "$status"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

record_failure() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

e2e_finish() {
  ((E2E_FAILURES == 0)) || exit 1
  echo "$*"
  exit 0
}

wait_until() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  "$@"
}

nothing_to_read() {
  python3 -c '
import array, fcntl, os, sys, termios
where = sys.argv[1]
fd = int(where) if where.isdigit() else os.open(where, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
waiting = array.array("i", [0])
fcntl.ioctl(fd, termios.FIONREAD, waiting)
sys.exit(waiting[0] != 0)' "$1"
}
