#!/usr/bin/env bash
# The real vord-batch on a small input file with good and bad lines: one JSON
# object per design line, errors for rejected answers and an unbuildable
# swamp, exit 0; --help exits 0, an unknown option 2, a damaged table 1.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
batch="$build/vord-batch"

cat >"$scratch/designs.txt" <<'IN'
# polarity, supply, lowest frequency, input signal, load, tolerance
N, 12, 60, 0.1, 1000, 5

P, -12, , 0.05, , 10
N, 12, 60, 0.01, 1000, 5
N, 2, 60, 0.1, 1000, 5
P, 5, 60, 0.1, 1000, 5
N, 12, 60, 1.5, 1000, 5
N, 12, 60, 0.1, 1, 5
N, 12, 60
x, 40, 250000000, 1, 10000000, 7
IN

"$batch" <"$scratch/designs.txt" >"$scratch/out.jsonl" 2>"$scratch/err.txt"
rc=$?
[ "$rc" -eq 0 ] || record_failure "exit status $rc for a good input file"
[ -s "$scratch/err.txt" ] && record_failure "unexpected standard error: $(cat "$scratch/err.txt")"

python3 - "$scratch/out.jsonl" "$scratch/designs.txt" <<'PY' || record_failure "the JSON lines"
import json, math, sys

lines = [json.loads(text) for text in open(sys.argv[1], encoding="utf-8")]
expected_lines = [2, 4, 5, 6, 7, 8, 9, 10, 11]
ok = True
def check(cond, what):
    global ok
    if not cond:
        print("FAIL:", what, file=sys.stderr)
        ok = False

check([l["line"] for l in lines] == expected_lines, "line numbers %r" % [l.get("line") for l in lines])
by_line = {l["line"]: l for l in lines}

worked = by_line[2]
check(worked["Q1"] == "2N5089", "worked example Q1")
check(worked["designCase"] == 3 and worked["swamped"] == 1 and worked["pnp"] == 0, "worked example case")
check(worked["centringSteps"] == 813, "worked example centring steps %r" % worked["centringSteps"])
check(worked["panel"]["VCEQ"] == " 2.33  Vdc", "worked example VCEQ text %r" % worked["panel"]["VCEQ"])
check(worked["panel"]["RES"] == " 14.7 \u03a9", "worked example RES text")
check(worked["RES"] == 14.7 and worked["REb"] == 665.0, "worked example swamped emitter")

pnp = by_line[4]
check(pnp["pnp"] == 1 and pnp["Vcc"] == 12.0 and pnp["RL"] == 1000.0 and pnp["fLow"] == 60.0,
      "PNP defaults")
check("-Vcc" in pnp["panel"], "PNP label")
check(by_line[5]["designCase"] == 1 and "RES" not in by_line[5]["panel"], "case 1 design")

errors = {
    6: "Supply voltage should not less then 3 volts.",
    7: "PNP design requires -Vcc supply.",
    8: "Beyond design range.",
    9: "This input signal is too large for this load resistance.",
}
inputs = open(sys.argv[2], encoding="utf-8").read().split("\n")
for n, message in errors.items():
    check(by_line[n] == {"line": n, "error": message, "input": inputs[n - 1]},
          "line %d: %r" % (n, by_line[n]))
check(set(by_line[10]) == {"line", "error", "input"}, "malformed line")

def finite(value):
    if isinstance(value, dict):
        return all(finite(v) for v in value.values())
    if isinstance(value, float):
        return math.isfinite(value)
    return value is not None
check(all(finite(l) for l in lines), "a value that is not a finite number")
check(by_line[11]["tol"] == 1.0, "tolerance 7 becomes 1")
sys.exit(0 if ok else 1)
PY

# --help and unknown options.
"$batch" --help </dev/null >"$scratch/help.txt" 2>&1
rc=$?
[ "$rc" -eq 0 ] || record_failure "--help exit status $rc"
grep -q "Usage: vord-batch" "$scratch/help.txt" || record_failure "--help prints no usage"
"$batch" --designs </dev/null >"$scratch/usage.out" 2>"$scratch/usage.err"
rc=$?
[ "$rc" -eq 2 ] || record_failure "exit status $rc for an unknown option"
[ -s "$scratch/usage.out" ] && record_failure "output for an unknown option"

# --method sound: the worked example met on simulation, 1 V on 3 V not (with
# the supply as its reason and a design that can be built), a rejected
# answer still an error line.
printf 'N, 12, 60, 0.1, 1000, 5\nN, 3, 60, 1, 1000, 5\nN, 12, 60, 1.5, 1000, 5\n' |
  "$batch" --method sound >"$scratch/sound.jsonl" 2>"$scratch/sound.err"
rc=$?
[ "$rc" -eq 0 ] || record_failure "exit status $rc for --method sound"
python3 - "$scratch/sound.jsonl" <<'PY' || record_failure "--method sound"
import json, sys
lines = [json.loads(text) for text in open(sys.argv[1], encoding="utf-8")]
assert len(lines) == 3, lines
met, short, rejected = lines
assert met["method"] == "sound" and met["sound"]["met"] is True, met["sound"]
assert met["sound"]["THDpercent"] <= 1 and met["sound"]["VCEmin"] >= 1, met["sound"]
assert set(met["series"].values()) <= {"E24", "E12", "E6"}, met["series"]
assert short["sound"]["met"] is False and short["sound"]["reason"] == "supply", short["sound"]
assert short["Q1"] and short["sound"]["reasonText"], short
assert rejected["error"] == "Beyond design range.", rejected
PY
# In worker processes or in one, the same lines in the same order.
printf 'N, 12, 60, 0.1, 1000, 5\nN, 3, 60, 1, 1000, 5\nN, 12, 60, 1.5, 1000, 5\nP, -24, 1000, 0.01, 10000, 1\n' >"$scratch/sound.txt"
"$batch" --method sound --jobs 1 "$scratch/sound.txt" >"$scratch/sound1.jsonl"
"$batch" --method sound --jobs 3 "$scratch/sound.txt" >"$scratch/sound3.jsonl"
cmp -s "$scratch/sound1.jsonl" "$scratch/sound3.jsonl" || record_failure "--method sound differs between --jobs 1 and --jobs 3"
[ "$(wc -l <"$scratch/sound3.jsonl")" -eq 4 ] || record_failure "--method sound --jobs 3 lost a line"
# CSV: the classic columns and the sound method's, on every row.
"$batch" --method sound --csv "$scratch/sound.txt" >"$scratch/sound.csv"
python3 - "$scratch/sound.csv" <<'PY' || record_failure "--method sound --csv"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8")))
header, body = rows[0], rows[1:]
assert len(body) == 4 and all(len(r) == len(header) for r in body), [len(r) for r in rows]
cell = [dict(zip(header, r)) for r in body]
assert cell[0]["method"] == "sound" and cell[0]["met"] == "true", cell[0]
assert cell[1]["reason"] == "supply" and cell[1]["reasonText"], cell[1]
assert cell[2]["error"] == "Beyond design range." and cell[2]["method"] == "", cell[2]
PY

# A copy of the tool beside its own, damaged copy of the tables.
cp "$batch" "$scratch/vord-batch"
cp -r "$build/ZARNO" "$scratch/ZARNO"
printf 'xyz' >>"$scratch/ZARNO/1RESARY.DAT"
echo "N, 12, 60, 0.1, 1000, 5" | "$scratch/vord-batch" >"$scratch/damaged.out" 2>"$scratch/damaged.err"
rc=$?
[ "$rc" -eq 1 ] || record_failure "exit status $rc with a damaged table"
[ -s "$scratch/damaged.out" ] && record_failure "output with a damaged table"
grep -q "1RESARY.DAT" "$scratch/damaged.err" || record_failure "no message naming the damaged table"
[ "$(wc -l <"$scratch/damaged.err")" -eq 1 ] || record_failure "more than one line of error"

e2e_finish "batch: all checks passed"
