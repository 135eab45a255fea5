#!/usr/bin/env bash
# No dead ends for a newcomer's terminal: at 80 x 24 vord first asks the
# terminal to resize itself (CSI 8 ; 25 ; 80 t); a terminal that follows
# (played by a pseudo-terminal) shows the title at once, one that does not
# (tmux) gets the enlarge request, which says that Ctrl+C quits, and Ctrl+C
# does. TERM=xterm-direct without its terminfo entry runs on xterm-256color.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

# A terminal that follows the resize request.
PYTHONPATH="$(dirname "$0")/lib" python3 - "$build/vord" <<'PY' || fail "the resize request"
import re, sys
from pty_terminal import PtyTerminal
term = PtyTerminal([sys.argv[1]], 80, 24, env={"VORD_GRAPHICS": "symbols"})
at = term.wait_for(b"\x1b[8;25;80t", 5)
term.resize(80, 25)
term.wait_for_text(b"Press <ENTER> to continue.", 5, at)
plain = re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]", b"", term.output)
if b"enlarge" in plain:
    sys.exit("the enlarge request showed although the terminal followed")
term.send(b"\r")
term.wait_for_text(b"Select NPN", 5)
term.close()
PY

# A terminal that does not (tmux ignores the request).
tmux_start small 80 24 env TERM=xterm-256color LANG=C.UTF-8 "$build/vord"
tmux_wait_for "Please enlarge the terminal to at least" || fail "no enlarge request at 80 x 24"
tmux_screen | tr -s ' \n' ' ' | grep -qF "or press Ctrl+C to quit" ||
  fail "the request does not say how to quit: $(tmux_screen)"
tmux_keys C-c
tmux_wait_exit 10 || fail "Ctrl+C did not end the program"
[[ "$EXIT_STATUS" == 130 ]] || fail "Ctrl+C: status $EXIT_STATUS"
tmux_terminal_restored || fail "terminal not restored after Ctrl+C"
tmux_stop

# A TERM whose entry this system lacks.
if infocmp xterm-direct >/dev/null 2>&1; then
  echo "small_terminal_test: xterm-direct is installed here; a made-up entry stands for it"
  missing=xterm-direct-missing
else
  missing=xterm-direct
fi
tmux_start direct 80 25 env TERM=$missing LANG=C.UTF-8 VORD_GRAPHICS=symbols "$build/vord"
tmux_wait_for "Press <ENTER> to continue." || fail "TERM=$missing: no title screen"
tmux_keys Enter
tmux_wait_for "Select NPN or PNP" || fail "TERM=$missing: no form"
tmux_keys Q Enter
tmux_wait_exit 10 || fail "TERM=$missing: Q did not end the program"
[[ "$EXIT_STATUS" == 0 ]] || fail "TERM=$missing: status $EXIT_STATUS"
echo "small_terminal_test: ok"
