#!/usr/bin/env python3
"""Measures the whole vord program in a pseudo-terminal of 80 x 30.

- start-up: from launch until the title screen's "continue." has been drawn,
  the pseudo-terminal answering the device attributes query at once as a
  terminal does (and once more answering nothing: the query's timeout);
- peak resident memory of a whole worked-example design, title to result;
- bytes written to the terminal and write calls (frames) for that design.

usage: program_bench.py <build folder> [runs]
Prints one "name<TAB>value<TAB>unit" line per figure.
"""
import fcntl
import os
import pty
import resource
import select
import shutil
import statistics
import struct
import subprocess
import sys
import termios
import time

WORKED_EXAMPLE = [b"\r", b"N\r", b"12\r", b"\r", b"0.1\r", b"\r", b"5\r"]


def spawn(argv, env):
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 80, 0, 0))
    return pid, fd


def read_until(fd, needle, seen, timeout_s=30.0):
    """Reads from fd until `needle` has appeared; returns the bytes read."""
    deadline = time.monotonic() + timeout_s
    while needle not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(needle)
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
    return seen


def drain(fd, seen, quiet_s=0.3):
    while True:
        ready, _, _ = select.select([fd], [], [], quiet_s)
        if not ready:
            return seen
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return seen
        if not chunk:
            return seen
        seen += chunk


def env():
    e = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color", "HOME": "/tmp"}
    return e


# The device attributes query vord sends before its title screen, and the
# answer of a terminal without pictures (a VT220 with ANSI colour).
DA_QUERY = b"\x1b[c"
DA_ANSWER = b"\x1b[?62;22c"


def startup_ms(vord, answer=True):
    """Launch to title; `answer`: the terminal answers the query at once."""
    start = time.monotonic()
    pid, fd = spawn([vord], env())
    seen = b""
    if answer:
        seen = read_until(fd, DA_QUERY, seen)
        os.write(fd, DA_ANSWER)
    read_until(fd, b"continue.", seen)
    elapsed = (time.monotonic() - start) * 1000.0
    os.kill(pid, 15)
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed


def worked_example(argv):
    """Runs the worked example title to result screen; returns (bytes, status)."""
    pid, fd = spawn(argv, env())
    out = read_until(fd, DA_QUERY, b"")
    os.write(fd, DA_ANSWER)
    out = read_until(fd, b"continue.", out)
    for answer in WORKED_EXAMPLE:
        os.write(fd, answer)
        out = drain(fd, out, 0.15)
    out = read_until(fd, b"another Y/N", out, 60)
    total = len(out)
    os.write(fd, b"n")
    drain(fd, b"", 0.3)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return total, status


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    vord = os.path.join(build, "vord")
    times = [startup_ms(vord) for _ in range(runs)]
    print(f"start-up to title screen (median of {runs})\t{statistics.median(times):.1f}\tms")
    silent = [startup_ms(vord, answer=False) for _ in range(3)]
    print(f"start-up, terminal that answers nothing (median of 3)\t{statistics.median(silent):.1f}\tms")

    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    written, _ = worked_example([vord])
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    print(f"peak resident memory, whole design\t{max(peak, before) / 1024.0:.1f}\tMB")
    print(f"bytes written to the terminal, title to result\t{written}\tbytes")

    strace = shutil.which("strace")
    if strace:
        frames, last = count_frames(strace, vord)
        print(f"frames presented, title to result\t{frames}\tframes")
        print(f"frames after the last answer (centring, result)\t{last}\tframes")


def count_frames(strace, vord):
    """Frames as the terminal sees them: bursts of writes with 5 ms or more
    between them. Returns (all frames, frames after the last answer)."""
    log = "/tmp/vord-bench-strace.%d" % os.getpid()
    worked_example([strace, "-f", "--seccomp-bpf", "-ttt", "-e", "trace=read,write", "-o", log, vord])
    frames = 0
    after_last_answer = 0
    answers_read = 0
    last_write = None
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.split(None, 2)
            if len(parts) < 3:
                continue
            stamp, call = float(parts[1]), parts[2]
            if call.startswith("read(0,"):
                # Enters in what was read (the reader takes what waits at once).
                answers_read += call.split('"')[1].count("\\r") if '"' in call else 0
            if not call.startswith("write(1,"):
                continue
            if last_write is None or stamp - last_write >= 0.005:
                frames += 1
                if answers_read >= len(WORKED_EXAMPLE):
                    after_last_answer += 1
            last_write = stamp
    os.unlink(log)
    return frames, after_last_answer


if __name__ == "__main__":
    main()
