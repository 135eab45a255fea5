#!/usr/bin/env python3
"""vord-batch --simulate on random everyday designs, with one worker and with
one a core, against vord-batch without --simulate on the same designs (the
floor: reading, designing and writing). Prints "name<TAB>value<TAB>unit" lines.

Usage: simulate_batch_bench.py BUILD [DESIGNS]
"""
import os
import random
import subprocess
import sys
import tempfile
import time


def designs(count):
    r = random.Random(11)
    lines = []
    for _ in range(count):
        polarity = r.choice("NP")
        supply = r.uniform(9, 30)
        lines.append(
            f"{polarity},{supply if polarity == 'N' else -supply:.2f},"
            f"{r.choice([20, 60, 100, 1000, 10000])},{r.choice([0.001, 0.01, 0.05, 0.1])},"
            f"{r.choice([330, 1000, 4700, 10000, 100000])},{r.choice([1, 5, 10])}\n")
    return "".join(lines)


def rate(build, arguments, path, count):
    start = time.perf_counter()
    with open(path) as source:
        subprocess.run([os.path.join(build, "vord-batch"), *arguments], stdin=source,
                       stdout=subprocess.DEVNULL, check=True)
    return count / (time.perf_counter() - start)


def main():
    build = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    cores = os.cpu_count() or 1
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as file:
        file.write(designs(count))
        path = file.name
    try:
        floor = rate(build, [], path, count)
        one = rate(build, ["--simulate", "--jobs", "1"], path, count)
        every = rate(build, ["--simulate", "--jobs", str(cores)], path, count)
    finally:
        os.unlink(path)
    print(f"vord-batch, {count} designs, no simulation (floor)\t{floor:.0f}\tdesigns/s")
    print(f"vord-batch --simulate, 1 worker (goal >= 100)\t{one:.0f}\tdesigns/s")
    print(f"vord-batch --simulate, {cores} workers\t{every:.0f}\tdesigns/s")
    print(f"  scaling, {cores} workers against 1 (goal >= 8 x at 15)\t{every / one:.1f}\tx")


if __name__ == "__main__":
    main()
