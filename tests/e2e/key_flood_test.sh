#!/usr/bin/env bash
# Key floods in a pseudo-terminal: thousands of escape sequences vord does not
# know (device attributes replies, mouse reports, bracketed paste markers, keys
# with modifiers) typed at the supply prompt leave nothing in the answer, so
# the 12 typed after them is taken; then 10,000 pasted characters are drained
# and refused like any wrong answer; the numeric keypad in application mode
# types its digits and Enter. Prints the CPU seconds the flood took.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
export PYTHONPATH="$here/lib"
python3 - "$build/vord" <<'PY'
import os, re, sys, time
from pty_terminal import PtyTerminal

def cpu_s(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def plain(data):
    return re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]", b"", data)

term = PtyTerminal([sys.argv[1]], 80, 30, env={"VORD_GRAPHICS": "symbols"})
term.wait_for_text(b"continue.")
term.send(b"\r")
term.wait_for_text(b"Select NPN")
term.send(b"N\r")
at = term.wait_for_text(b"Vcc (in volts)=")
flood = (b"\x1b[?1;2c\x1b[<0;1;1M\x1b[200~\x1b[201~\x1b[1;5A\x1b]11;rgb:0/0/0\x07") * 500
before = cpu_s(term.pid)
for i in range(0, len(flood), 4096):
    term.send(flood[i:i + 4096])
    term.read(0.001)
term.send(b"12\r")
try:
    term.wait_for_text(b"Lowest expected frequency", 30, at)
except TimeoutError:
    screen = plain(term.output[at:])[-600:]
    sys.exit("FAIL: the flood's sequences were typed into the answer: %r" % screen)
print("key_flood_test: %d bytes of unknown sequences drained in %.2f CPU s"
      % (len(flood), cpu_s(term.pid) - before))

# 10,000 pasted characters at the frequency prompt, inside paste markers.
at = len(term.output)
before = cpu_s(term.pid)
paste = b"\x1b[200~" + b"7" * 10000 + b"\x1b[201~\r"
for i in range(0, len(paste), 4096):
    term.send(paste[i:i + 4096])
    term.read(0.001)
term.wait_for_text(b"Press <ENTER> to try again.", 30, at)
print("key_flood_test: 10,000 pasted characters drained in %.2f CPU s" % (cpu_s(term.pid) - before))

# The numeric keypad in application mode (which vord's keypad transmit mode
# turns on): 6, 0 and Enter from the keypad answer the frequency prompt.
at = len(term.output)
term.send(b"\r")
term.wait_for_text(b"Lowest expected frequency", 10, at)
at = len(term.output)
term.send(b"\x1bOv\x1bOp\x1bOM")
try:
    term.wait_for_text(b"Maximum magnitude of the input signal", 10, at)
except TimeoutError:
    sys.exit("FAIL: the keypad's 6, 0 and Enter were not taken")
term.close()
print("key_flood_test: ok")
PY
