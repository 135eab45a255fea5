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
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import termios
import time

ANSWERS = [b"N\r", b"12\r", b"\r", b"0.1\r", b"\r"]
LAST_ANSWER = b"5\r"
QUESTION = b"another Y/N"
BURST_GAP_S = 0.005


def spawn(vord, env):
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(vord, [vord], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 80, 0, 0))
    return pid, fd


def read_until(fd, needle, seen, timeout_s):
    deadline = time.monotonic() + timeout_s
    while needle not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(needle)
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 65536)
            if not chunk:
                raise EOFError(needle)
            seen += chunk
    return seen


def drain(fd, quiet_s):
    while select.select([fd], [], [], quiet_s)[0]:
        try:
            if not os.read(fd, 65536):
                return
        except OSError:
            return


def one_run(vord, env, timeout_s=60.0):
    """Returns (seconds from the last answer to the question, frames after it)."""
    pid, fd = spawn(vord, env)
    try:
        read_until(fd, b"continue.", b"", 30)
        os.write(fd, b"\r")
        read_until(fd, b"Select NPN", b"", 30)
        for answer in ANSWERS:
            os.write(fd, answer)
            drain(fd, 0.1)
        os.write(fd, LAST_ANSWER)
        start = time.monotonic()
        seen = b""
        frames = 0
        last_chunk = None
        while QUESTION not in seen:
            left = start + timeout_s - time.monotonic()
            if left <= 0:
                return None, frames
            if not select.select([fd], [], [], left)[0]:
                continue
            chunk = os.read(fd, 65536)
            if not chunk:
                return None, frames
            now = time.monotonic()
            if last_chunk is None or now - last_chunk >= BURST_GAP_S:
                frames += 1
            last_chunk = now
            seen += chunk
        elapsed = time.monotonic() - start
        # The rest of the last frame.
        while select.select([fd], [], [], BURST_GAP_S)[0]:
            if not os.read(fd, 65536):
                break
        os.write(fd, b"n")
        drain(fd, 0.2)
        return elapsed, frames
    finally:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)
        os.close(fd)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    load = "--no-load" not in sys.argv
    verbose = "--verbose" in sys.argv
    vord = os.path.join(args[0], "vord")
    runs = int(args[1]) if len(args) > 1 else 20
    env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "HOME": "/tmp", "LANG": "C.UTF-8"}
    busy = []
    if load:
        for _ in range(os.cpu_count() or 1):
            busy.append(subprocess.Popen(["sh", "-c", "while :; do :; done"]))
    times = []
    frames = []
    try:
        for run in range(runs):
            elapsed, count = one_run(vord, env)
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
