#!/usr/bin/env python3
"""How soon the verdict appears beside the result screen.

Types the worked example into vord in a pseudo-terminal of 100 x 34 and of
120 x 30, `runs` times each, on an idle machine and with as many busy
processes as cores (ended by their pids at the end). For each run: the
seconds from the question "Do you wish to do another Y/N" (the result screen
complete) until the verdict's line on the sound design has been written
beside it. The goal: within 1 s, loaded machine too.

usage: verdict_bench.py <build folder> [runs] [--verbose]
Prints "name<TAB>value<TAB>unit" lines. Exit status 0 whatever the figures.
"""
import os
import select
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e", "lib"))
from pty_terminal import PtyTerminal  # noqa: E402

ANSWERS = [b"N\r", b"12\r", b"\r", b"0.1\r", b"\r", b"5\r"]
QUESTION = b"another Y/N"
VERDICT = b"Sound design"
DA_QUERY = b"\x1b[c"
DA_ANSWER = b"\x1b[?62;22c"


def one_run(vord, columns, rows, timeout_s=30.0):
    """Seconds from the complete result screen to the verdict, or None."""
    term = PtyTerminal([vord], columns, rows, env={"LANG": "C.UTF-8", "TERM": "xterm-256color"})
    try:
        term.wait_for(DA_QUERY, 30)
        term.send(DA_ANSWER)
        term.wait_for(b"continue.", 30)
        term.send(b"\r")
        term.wait_for(b"Select NPN", 30)
        for answer in ANSWERS[:-1]:
            term.send(answer)
            term.read(0.05)
        # Nothing read after the last answer but what the loop below reads,
        # so that the question is seen when it comes.
        term.send(ANSWERS[-1])
        seen = b""
        start = None
        deadline = time.monotonic() + timeout_s
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            if not select.select([term.fd], [], [], left)[0]:
                continue
            chunk = os.read(term.fd, 65536)
            if not chunk:
                return None
            seen += chunk
            if start is None and QUESTION in seen:
                start = time.monotonic()
                seen = seen[seen.index(QUESTION):]
            if start is not None and VERDICT in seen:
                elapsed = time.monotonic() - start
                term.send(b"n")
                term.read(0.3)
                return elapsed
    finally:
        term.close()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    verbose = "--verbose" in sys.argv
    vord = os.path.join(args[0], "vord")
    runs = int(args[1]) if len(args) > 1 else 10
    for load in (False, True):
        busy = []
        if load:
            for _ in range(os.cpu_count() or 1):
                busy.append(subprocess.Popen(["sh", "-c", "while :; do :; done"]))
        label = "loaded machine" if load else "idle machine"
        try:
            for columns, rows in ((100, 34), (120, 30)):
                times = []
                for run in range(runs):
                    elapsed = one_run(vord, columns, rows)
                    times.append(elapsed if elapsed is not None else float("inf"))
                    if verbose:
                        print(f"{columns}x{rows} {label} run {run + 1}: {times[-1]:.3f} s",
                              file=sys.stderr)
                within = sum(1 for t in times if t <= 1.0)
                print(f"verdict beside the screen at {columns} x {rows}, median, {label}\t"
                      f"{statistics.median(times):.3f}\ts")
                print(f"verdict within 1 s of the result screen at {columns} x {rows}, {label}\t"
                      f"{within} of {runs}\truns")
        finally:
            for process in busy:
                process.kill()
                process.wait()


if __name__ == "__main__":
    main()
