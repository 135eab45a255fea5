#!/usr/bin/env bash
# vord asks the terminal what it shows before the title screen, in a
# pseudo-terminal that plays the terminal: one that answers the device
# attributes query with sixel (attribute 4) gets the result screen as a sixel
# picture, and the Enter typed before it answered is not lost; one that
# answers the kitty graphics query gets kitty pictures; one that answers
# nothing gets symbols, its title screen right after the timeout;
# VORD_GRAPHICS=symbols and the Linux console ask nothing, and
# VORD_GRAPHICS=sixel needs no answer.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
export PYTHONPATH="$here/lib"
python3 - "$build/vord" <<'PY'
import sys, time
from pty_terminal import PtyTerminal

vord = sys.argv[1]
QUERY = b"\x1b[c"
KITTY_QUERY = b"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
ANSWERS = [b"N\r", b"12\r", b"\r", b"0.1\r", b"\r", b"5\r"]
failures = []

def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)

def result_screen(term, since):
    for answer in ANSWERS:
        term.send(answer)
        term.read(0.1)
    return term.wait_for_text(b"another Y/N", 30, since)

def symbols_in(data):
    text = data.decode("utf-8", "replace")
    return sum(1 for c in text if 0x2580 <= ord(c) <= 0x259F or 0x2500 <= ord(c) <= 0x257F)

# Sixel in the device attributes; Enter typed before the answer.
term = PtyTerminal([vord], 80, 31, (640, 496))
term.wait_for(QUERY)
check(KITTY_QUERY in term.output, "the kitty graphics query was not sent")
term.send(b"\r")
time.sleep(0.05)
term.send(b"\x1b[?62;4;22c")
term.wait_for(b"continue.")
try:
    form = term.wait_for(b"Select NPN", 5)
except TimeoutError:
    check(False, "the Enter typed during the query was lost")
    term.send(b"\r")
    form = term.wait_for(b"Select NPN", 5)
end = result_screen(term, form)
after = term.output[form:]
check(b"\x1bP" in after and b"q\"" in after, "sixel: no sixel picture on the result screen")
term.close()

# Kitty graphics.
term = PtyTerminal([vord], 80, 30)
term.wait_for(QUERY)
term.send(b"\x1b_Gi=31;OK\x1b\\\x1b[?62;c")
term.wait_for(b"continue.")
term.send(b"\r")
form = term.wait_for(b"Select NPN", 5)
result_screen(term, form)
check(b"\x1b_Ga=T" in term.output[form:] or b"\x1b_Gf=" in term.output[form:],
      "kitty: no kitty picture on the result screen")
term.close()

# No answer at all: symbols, and the title right after the timeout.
term = PtyTerminal([vord], 80, 31, (640, 496))
query_at = term.wait_for(QUERY)
asked = time.monotonic()
term.wait_for(b"continue.", 5, query_at)
waited = time.monotonic() - asked
check(waited < 2.0, "silent terminal: the title came %.2f s after the query" % waited)
term.send(b"\r")
form = term.wait_for(b"Select NPN", 5)
result_screen(term, form)
after = term.output[form:]
check(b"\x1bP" not in after and b"\x1b_G" not in after, "silent terminal: a picture was sent")
check(symbols_in(after) > 50, "silent terminal: no symbol characters on the result screen")
term.close()

# VORD_GRAPHICS=symbols: nothing asked.
term = PtyTerminal([vord], 80, 31, (640, 496), {"VORD_GRAPHICS": "symbols"})
term.wait_for(b"continue.")
check(QUERY not in term.output, "VORD_GRAPHICS=symbols: the terminal was asked")
term.close()

# The Linux console shows no pictures (and would print the kitty query).
term = PtyTerminal([vord], 80, 30, env={"TERM": "linux"})
term.wait_for_text(b"continue.")
check(QUERY not in term.output and KITTY_QUERY not in term.output,
      "TERM=linux: the terminal was asked")
term.close()

# VORD_GRAPHICS=sixel: a sixel picture without any answer.
term = PtyTerminal([vord], 80, 31, (640, 496), {"VORD_GRAPHICS": "sixel"})
term.wait_for(b"continue.")
check(QUERY not in term.output, "VORD_GRAPHICS=sixel: the terminal was asked")
term.send(b"\r")
form = term.wait_for(b"Select NPN", 5)
result_screen(term, form)
check(b"\x1bP" in term.output[form:], "VORD_GRAPHICS=sixel: no sixel picture")
term.close()

if failures:
    sys.exit(1)
print("terminal_query_test: ok")
PY
