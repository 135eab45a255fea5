#!/usr/bin/env bash
# Runs every benchmark against the build in ./build (or the folder given as the
# first argument) and prints one table of figures. Builds nothing: `make bench`
# builds first. The full Google Benchmark output is kept in
# <build>/bench/engine_bench.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

engine="$build/bench/vord_engine_bench"
if [ ! -x "$engine" ]; then
  echo "bench: $engine not found (is libbenchmark-dev installed? run 'make bench')" >&2
  exit 1
fi

# Every measurement adds "name<TAB>value<TAB>unit" lines to this file.
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT

# The engine: worked example against its table floor, and vord-batch's rate.
"$engine" --benchmark_color=false >"$build/bench/engine_bench.txt" 2>&1
grep -P '^[^\t]+\t[^\t]+\t[^\t]+$' "$build/bench/engine_bench.txt" >>"$figures"

# vord-report: the worked example's page by each method (both methods'
# designs simulated, as every page shows them side by side), against the
# designs and simulations alone, and the page's own part.
"$build/bench/vord_report_bench" --benchmark_format=json >"$build/bench/report_bench.json" 2>/dev/null
python3 - "$build/bench/report_bench.json" >>"$figures" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
names = [
    ("BM_ReportPage/sound:0", "vord-report page, classic (goal < 100)"),
    ("BM_ReportPage/sound:1", "vord-report page, sound (goal < 100)"),
    ("BM_DesignsAndSimulations/sound:0", "  floor: both designs simulated, no page (classic)"),
    ("BM_DesignsAndSimulations/sound:1", "  floor: both designs simulated, no page (sound)"),
    ("BM_PageOnly", "  the page alone: picture, plots, HTML"),
]
for key, label in names:
    if key in runs:
        print(f"{label}\t{runs[key]['real_time']:.1f}\tms")
PY
# The whole program, start-up and writing the file included: median of 20.
python3 - "$build" >>"$figures" <<'PY'
import os, statistics, subprocess, sys, tempfile, time
build = sys.argv[1]
with tempfile.TemporaryDirectory() as scratch:
    times = []
    for _ in range(20):
        start = time.perf_counter()
        subprocess.run([os.path.join(build, "vord-report"), "N,12,60,0.1,1000,5",
                        "-o", os.path.join(scratch, "amp.html")], check=True)
        times.append((time.perf_counter() - start) * 1000)
print(f"vord-report, the whole program (median of 20)\t{statistics.median(times):.1f}\tms")
PY

# The simulation layer in process: each analysis of the worked example, a
# full measurement and memory over 10,000 circuits; then vord-batch --simulate
# with one worker and with one a core, against vord-batch without it.
"$build/bench/vord_simulate_bench" --benchmark_format=json >"$build/bench/simulate_bench.json" 2>/dev/null
python3 - "$build/bench/simulate_bench.json" >>"$figures" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
names = [
    ("BM_LoadOp", "simulate: load + operating point (by hand 0.5)"),
    ("BM_LoadOpAc", "simulate: + AC sweep (by hand 2)"),
    ("BM_LoadOpAcTran", "simulate: + transient (by hand 11.5)"),
    ("BM_MeasureAmplifier", "simulate: one design, every figure"),
]
for key, label in names:
    if key in runs:
        print(f"{label}\t{runs[key]['real_time']:.2f}\tms")
growth = runs.get("BM_ResidentGrowth10000Circuits/iterations:1")
if growth:
    print(f"simulate: memory growth, 10,000 circuits (goal < 5)\t{growth['growth_MB']:.1f}\tMB")
PY
python3 bench/simulate_batch_bench.py "$build" 2000 >>"$figures"
# The simulation against its floor in one run, as process CPU (every thread):
# libngspice alone on the same netlists, the sound method against its final
# design's simulation, memory over 10,000 designs.
"$build/bench/vord_simulation_floor_bench" --designs 40 --rounds 9 --memory 10000 |
  grep -P '^[^\t]+\t[^\t]+\t[^\t]+$' >>"$figures"

# The whole program in a pseudo-terminal: start-up, memory, bytes, frames.
python3 bench/program_bench.py "$build" 10 >>"$figures"

# The result screen's paint on a loaded machine: 20 runs of the worked example.
python3 bench/paint_bench.py "$build" 20 >>"$figures"

# The verdict beside the result screen: from the complete screen to the
# sound design's line, at 100 x 34 and 120 x 30, idle and loaded.
python3 bench/verdict_bench.py "$build" 10 >>"$figures"

# The window under Xvfb: CPU while only the cursor blinks, and how fast a
# close or Ctrl+C ends a long centring.
bash bench/window_bench.sh "$build" >>"$figures"

# A flood of 20,000 keys at a prompt: the CPU it takes to drain.
python3 bench/key_drain_bench.py "$build" >>"$figures"

# vord-batch, the whole program, on 10,000 random designs (fixed seed).
designs=$(mktemp)
trap 'rm -f "$figures" "$designs"' EXIT
python3 - "$designs" <<'PY'
import random, sys
r = random.Random(7)
with open(sys.argv[1], "w") as out:
    for _ in range(10000):
        polarity = r.choice("NP")
        supply = r.uniform(3, 40) if polarity == "N" else -r.uniform(3, 80)
        out.write(f"{polarity},{supply:.3f},{r.choice(['', '60', '1000', '20000'])},"
                  f"{r.uniform(0.001, 1):.4f},{r.choice(['', '100', '4700', '100000'])},"
                  f"{r.choice(['1', '5', '10', ''])}\n")
PY
start=$(date +%s.%N)
"$build/vord-batch" <"$designs" >/dev/null
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "vord-batch, 10000 random designs\t%.0f\tdesigns/s\n", 10000 / (e - s) }' >>"$figures"

# The sound method: designs a second on one core, simulation included,
# against the simulation that proves each design and the analytic design alone; then
# its goals on 1,000 random requests of each range (fixed seed): the share
# met and each reason's count. The whole goals output is kept in
# <build>/bench/sound_goals.txt.
"$build/bench/vord_sound_bench" --benchmark_format=json >"$build/bench/sound_bench.json" 2>/dev/null
python3 - "$build/bench/sound_bench.json" >>"$figures" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
names = [
    ("BM_SoundDesign", "sound designs on one core (goal >= 20)"),
    ("BM_FinalProof", "  floor: the simulation that proves each design"),
    ("BM_SoundAnalyticOnly", "  the analytic design alone"),
]
for key, label in names:
    if key in runs:
        print(f"{label}\t{runs[key]['items_per_second']:.1f}\tdesigns/s")
if "BM_SoundDesign" in runs:
    print(f"  simulations a sound design\t{runs['BM_SoundDesign']['simulations_per_design']:.2f}\truns")
PY
"$build/tests/vord_sound_goals" --whole 1000 --everyday 1000 --seed 1000 >"$build/bench/sound_goals.txt" || true
python3 - "$build/bench/sound_goals.txt" >>"$figures" <<'PY'
import re, sys
for line in open(sys.argv[1]):
    m = re.match(r"(.+): (\d+) requests, (\d+) met \(([\d.]+) %\)", line)
    if m:
        goal = " (goal >= 95)" if m.group(1).startswith("everyday") else ""
        print(f"sound, {m.group(1)}, met{goal}\t{m.group(4)}\t% of {m.group(2)}")
        continue
    m = re.match(r"  reason (\S+) +(\d+)", line)
    if m:
        print(f"  ended with the reason '{m.group(1)}'\t{m.group(2)}\trequests")
PY

# Requests with a source of 600 ohm and a target gain of 5 to 100: 1,000
# everyday requests (fixed seed), the share met, of all and of those within
# one stage's reach, and the designs a second on one core. Kept in
# <build>/bench/request_goals.txt.
"$build/tests/vord_request_goals" --count 1000 --low-loads 200 --seed 1000 >"$build/bench/request_goals.txt" || true
python3 - "$build/bench/request_goals.txt" >>"$figures" <<'PY'
import re, sys
for line in open(sys.argv[1]):
    m = re.match(r"everyday requests from .*: (\d+) requests, (\d+) met \(([\d.]+) %\).*, ([\d.]+) designs/s", line)
    if m:
        print(f"sound, 600 ohm, gain 5 to 100, met (goal >= 95)\t{m.group(3)}\t% of {m.group(1)}")
        print(f"  designs on one core, simulation included\t{m.group(4)}\tdesigns/s")
        continue
    m = re.match(r"low loads.*: (\d+) requests, (\d+) met \(([\d.]+) %", line)
    if m:
        print(f"sound, 8 to 100 ohm, up to 1 V out, met (goal >= 90)\t{m.group(3)}\t% of {m.group(1)}")
        continue
    m = re.match(r"  met with one stage: (\d+) requests, ([\d.]+) designs/s", line)
    if m:
        print(f"  those met with one stage (goal >= 20)\t{m.group(2)}\tdesigns/s")
        continue
    m = re.match(r"  within one stage's reach: (\d+), (\d+) met \(([\d.]+) %\)", line)
    if m:
        print(f"  within one stage's reach, met\t{m.group(3)}\t% of {m.group(1)}")
        continue
    m = re.match(r"  reason (\S+) +(\d+)", line)
    if m:
        print(f"  ended with the reason '{m.group(1)}'\t{m.group(2)}\trequests")
PY

# The refusal audit: 1,000 requests across the whole accepted range, half of
# them with the fields after the six answers (fixed seed); for each refusal
# a search of its own, simulated. Kept in <build>/bench/refusal_audit.txt.
"$build/tests/vord_refusal_audit" --requests 1000 --seed 1000 --met 1000 >"$build/bench/refusal_audit.txt" || true
python3 - "$build/bench/refusal_audit.txt" >>"$figures" <<'PY'
import re, sys
for line in open(sys.argv[1]):
    m = re.match(r"(\d+) requests, (\d+) refused, (\d+) beaten", line)
    if m:
        print(f"sound, refusals beaten by a search (goal 0)\t{m.group(3)}\tof {m.group(2)} refused")
        continue
    m = re.match(r"  of (\d+) requests the method meets, the search meets (\d+)", line)
    if m:
        print(f"  the search's reach: met requests it meets too\t{m.group(2)}\tof {m.group(1)}")
PY

# The model spread: the met designs of 300 everyday requests (half with a
# source of 600 ohm and a target gain) simulated again at the spread's eight
# corners. Kept in <build>/bench/spread_goals.txt.
"$build/tests/vord_spread_goals" --count 300 --seed 1000 >"$build/bench/spread_goals.txt" || true
python3 - "$build/bench/spread_goals.txt" >>"$figures" <<'PY'
import re, sys
for line in open(sys.argv[1]):
    m = re.match(r"model spread .*: of (\d+) met designs \(\d+ of two stages\), (\d+) meet .*\(([\d.]+) %;.*, (\d+) keep THD and VCE there \(([\d.]+) %\)", line)
    if m:
        print(f"sound, met designs meeting across the model spread (goal 100)\t{m.group(3)}\t% of {m.group(1)}")
        print(f"  keeping THD and VCE across it\t{m.group(5)}\t% of {m.group(1)}")
PY

# The web page in headless Chromium, when it was built (make web). Debian's
# python3, where python3-selenium lives.
if [ -f build-web/web/vord.wasm ]; then
  /usr/bin/python3 bench/web_bench.py build-web/web 10 >>"$figures"
fi

printf '%-48s %14s  %s\n' "figure" "value" "unit"
printf '%-48s %14s  %s\n' "------" "-----" "----"
while IFS=$'\t' read -r name value unit; do
  printf '%-48s %14s  %s\n' "$name" "$value" "$unit"
done <"$figures"
