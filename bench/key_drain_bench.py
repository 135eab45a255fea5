#!/usr/bin/env python3
"""CPU time vord takes to drain a flood of keys: 20,000 keys (a digit and a
Backspace, 10,000 times) typed at the supply prompt in an 80 x 30
pseudo-terminal, until the form has taken the answer typed after them.

usage: key_drain_bench.py <build folder>
Prints "name<TAB>value<TAB>unit" lines.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e", "lib"))
from pty_terminal import PtyTerminal  # noqa: E402


def cpu_s(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    vord = os.path.join(sys.argv[1], "vord")
    term = PtyTerminal([vord], 80, 30, env={"VORD_GRAPHICS": "symbols"})
    term.wait_for(b"continue.")
    term.send(b"\r")
    term.wait_for_text(b"Select NPN")
    term.send(b"N\r")
    term.wait_for_text(b"Vcc (in volts)=")
    before = cpu_s(term.pid)
    start = time.monotonic()
    keys = b"1\x7f" * 10000
    for i in range(0, len(keys), 1024):
        term.send(keys[i:i + 1024])
        term.read(0.0005)
    term.send(b"12\r")
    term.wait_for_text(b"Lowest expected frequency", 300)
    cpu = cpu_s(term.pid) - before
    elapsed = time.monotonic() - start
    term.close()
    print(f"20000 keys at a prompt, CPU to drain them\t{cpu:.2f}\ts")
    print(f"20000 keys at a prompt, until the answer is taken\t{elapsed:.2f}\ts")


if __name__ == "__main__":
    main()
