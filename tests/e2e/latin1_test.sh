#!/usr/bin/env bash
# Under a Latin-1 locale (made here with localedef, kept in a temporary
# folder through LOCPATH) vord writes no UTF-8: the title screen's double
# frame comes in the terminal's line-drawing set, and the result screen's ohm
# signs are capital O's. Skipped where localedef or its sources are missing.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
locales="$scratch/locales"
mkdir "$locales"
if ! localedef -i en_US -f ISO-8859-1 "$locales/en_US.ISO-8859-1" 2>/dev/null; then
  echo "latin1_test: skipped (localedef cannot make en_US.ISO-8859-1 here)"
  exit 0
fi
export PYTHONPATH="$here/lib"
python3 - "$build/vord" "$locales" <<'PY'
import re, sys
from pty_terminal import PtyTerminal

term = PtyTerminal([sys.argv[1]], 80, 30, env={
    "LOCPATH": sys.argv[2], "LANG": "en_US.ISO-8859-1", "VORD_GRAPHICS": "symbols"})
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)

def plain(data):
    return re.sub(rb"\x1b(\[[0-9;?]*[ -/]*[@-~]|[()][0B])", b"", data)

term.wait_for_text(b"continue.")
title = term.output
check(b"\x1b(0" in title, "the title's frame is not in the line-drawing set")
check(re.search(rb"l(\x1b\[[0-9;]*m)*q+", title) is not None, "no top-left corner and line")
term.send(b"\r")
term.wait_for_text(b"Select NPN")
for answer in [b"N\r", b"12\r", b"\r", b"0.1\r", b"\r", b"5\r"]:
    term.send(answer)
    term.read(0.1)
term.wait_for_text(b"another Y/N", 30)
text = plain(term.output)
check(b" 100 KO" in text, "R1 is not 100 KO")
check(b" 665 O" in text, "RE is not 665 O")
check(re.search(rb"[\xc2-\xf4][\x80-\xbf]", term.output) is None, "UTF-8 in the output")
term.send(b"n")
code = term.wait_exit(10)
check(code == 0, "n: status %s" % code)
if failures:
    sys.exit(1)
print("latin1_test: ok")
PY
