#!/usr/bin/env python3
"""How fast the result screen paints on a loaded machine.

Starts as many busy processes as the machine has cores (ended by their pids
at the end), then types the worked example into vord in an 80 x 30
pseudo-terminal `runs` times. For each run: the seconds from the last answer
until the question "Do you wish to do another Y/N" has been written (it is
written last, so the screen is complete then), and the frames after the last
answer (bursts of output with 5 ms or more between them, as the terminal
receives them).

usage: paint_bench.py <build folder> [runs] [--no-load]
Prints "name<TAB>value<TAB>unit" lines; with --verbose one line per run on
stderr. Exit status 0 whatever the figures.
"""
import os
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e", "lib"))
from pty_terminal import PtyTerminal  # noqa: E402

ANSWERS = [b"N\r", b"12\r", b"\r", b"0.1\r", b"\r"]
LAST_ANSWER = b"5\r"
QUESTION = b"another Y/N"
BURST_GAP_S = 0.005
# The device attributes query, and the answer of a terminal without pictures.
DA_QUERY = b"\x1b[c"
DA_ANSWER = b"\x1b[?62;22c"


def one_run(vord, timeout_s=60.0):
    """Returns (seconds from the last answer to the question, frames after it)."""
    term = PtyTerminal([vord], 80, 30)
    try:
        term.wait_for(DA_QUERY, 30)
        term.send(DA_ANSWER)
        term.wait_for(b"continue.", 30)
        term.send(b"\r")
        term.wait_for(b"Select NPN", 30)
        for answer in ANSWERS:
            term.send(answer)
            term.read(0.1)
        term.send(LAST_ANSWER)
        start = time.monotonic()
        seen = b""
        frames = 0
        last_chunk = None
        while QUESTION not in seen:
            left = start + timeout_s - time.monotonic()
            if left <= 0:
                return None, frames
            if not select.select([term.fd], [], [], left)[0]:
                continue
            chunk = os.read(term.fd, 65536)
            if not chunk:
                return None, frames
            now = time.monotonic()
            if last_chunk is None or now - last_chunk >= BURST_GAP_S:
                frames += 1
            last_chunk = now
            seen += chunk
        elapsed = time.monotonic() - start
        term.read(BURST_GAP_S)  # the rest of the last frame
        term.send(b"n")
        term.read(0.2)
        return elapsed, frames
    finally:
        term.close()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    load = "--no-load" not in sys.argv
    verbose = "--verbose" in sys.argv
    vord = os.path.join(args[0], "vord")
    runs = int(args[1]) if len(args) > 1 else 20
    busy = []
    if load:
        for _ in range(os.cpu_count() or 1):
            busy.append(subprocess.Popen(["sh", "-c", "while :; do :; done"]))
    times = []
    frames = []
    try:
        for run in range(runs):
            elapsed, count = one_run(vord)
            times.append(elapsed if elapsed is not None else float("inf"))
            frames.append(count)
            if verbose:
                print(f"run {run + 1}: {times[-1]:.3f} s, {count} frames", file=sys.stderr)
    finally:
        for process in busy:
            process.kill()
            process.wait()
    label = "loaded machine" if load else "idle machine"
    within = sum(1 for t in times if t <= 1.0)
    print(f"result screen within 1 s of the last answer, {label}\t{within} of {runs}\truns")
    print(f"result screen after the last answer, slowest of {runs}, {label}\t{max(times):.2f}\ts")
    print(f"frames after the last answer, most of {runs}, {label}\t{max(frames)}\tframes")


if __name__ == "__main__":
    main()
