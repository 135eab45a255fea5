#!/usr/bin/env bash
# The floor program (libngspice alone, as the benchmark runs it) against the
# full measurement on a handful of designs of both polarities and every
# design case: the same netlist gives the same operating point and the same
# mid-band gain, so the benchmark's floor measures the same work.
set -u
build=$(cd "$1" && pwd)
batch="$build/vord-batch"
floor="$build/tests/vord_ngspice_floor"

scratch=$(mktemp -d)
cleanup() { rm -rf "$scratch"; }
trap cleanup EXIT

cat >"$scratch/designs.txt" <<'IN'
N, 12, 60, 0.1, 1000, 5
P, -24, , 0.05, 330, 10
N, 20, 1000, 0.01, 10000, 1
P, -9, 100, 0.003, 2000, 10
N, 30, 20, 0.001, 470, 10
P, -15, 1000, 0.02, 47000, 5
IN
"$batch" --simulate --jobs 1 "$scratch/designs.txt" >"$scratch/measured.jsonl" || exit 1
"$batch" --netlist "$scratch/designs.txt" | grep -v '^{' >"$scratch/decks.cir" || exit 1
"$floor" <"$scratch/decks.cir" >"$scratch/floor.txt" || exit 1

python3 - "$scratch/measured.jsonl" "$scratch/floor.txt" <<'PY'
import json, sys
measured = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
floor = [line.split() for line in open(sys.argv[2]) if line.startswith("design ")]
ok = len(floor) == len(measured) == 6
if not ok:
    print(f"FAIL: {len(measured)} measured, {len(floor)} from the floor", file=sys.stderr)
for d, f in zip(measured, floor):
    s = d["simulation"]
    sign = -1 if d["polarity"] == "PNP" else 1
    vb, ve, vc, gain = (float(x) for x in f[2:6])
    pairs = [("VB", s["VB"], sign * vb), ("VE", s["VE"], sign * ve),
             ("VCEQ", s["VCEQ"], sign * (vc - ve)), ("gain", s["gain"], gain)]
    for name, ours, theirs in pairs:
        if abs(ours - theirs) > 1e-5 * abs(theirs):
            print(f"FAIL: line {d['line']}: {name} {ours} against the floor's {theirs}",
                  file=sys.stderr)
            ok = False
sys.exit(0 if ok else 1)
PY
