#!/usr/bin/env bash
# Fields after the six answers and --check, end to end through the workers:
# the sound method designs for a target gain from a source and states the
# request in JSON and CSV; the classic method's JSON is as before without
# fields; a refused field is named; vord-batch --check and vord-report
# --check give the sound design's circuit back the same simulated figures.
set -u
build=$(cd "$1" && pwd)
batch="$build/vord-batch"
report="$build/vord-report"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

printf 'polarity,Vcc,fLow,Vin,RL,tol,gain,rs\nN,12,60,0.1,1000,5,5,600\nN,12,60,0.1,1000,5,5,600,zin=2k,fhigh=20k\nN,12,60,0.1,1000,5,5,600,rs=1\n' \
  >"$scratch/asked.txt"
"$batch" --method sound --jobs 2 "$scratch/asked.txt" >"$scratch/sound.json" 2>"$scratch/err" ||
  fail "sound: status $?: $(cat "$scratch/err")"
"$batch" --method sound --csv --jobs 2 "$scratch/asked.txt" >"$scratch/sound.csv" 2>>"$scratch/err" ||
  fail "sound --csv: status $?"
python3 - "$scratch/sound.json" "$scratch/sound.csv" "$batch" "$report" "$scratch" <<'PY' || status=1
import csv, json, subprocess, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
batch, report, scratch = sys.argv[3], sys.argv[4], sys.argv[5]
ok = True
def fail(what):
    global ok
    ok = False
    print("FAIL:", what, file=sys.stderr)
if len(lines) != 3:
    fail(f"{len(lines)} lines")
for d in lines[:2]:
    if not d.get("sound", {}).get("met"):
        fail(f"line {d.get('line')} not met: {d.get('sound', {}).get('reasonText') or d.get('error')}")
    elif abs(d["sound"]["gain"] / 5 - 1) > 0.05:
        fail(f"line {d['line']}: gain {d['sound']['gain']}")
    if d.get("request", {}).get("rs") != 600 or d["request"].get("gain") != 5:
        fail(f"line {d.get('line')}: request {d.get('request')}")
if lines[0].get("request", {}).get("fhigh") != 600 or lines[1]["request"]["fhigh"] != 20000:
    fail("fhigh stated")
if lines[2].get("error") != "rs: given twice":
    fail(f"line 4: {lines[2]}")
rows = list(csv.DictReader(open(sys.argv[2])))
if [r["requestGain"] for r in rows[:2]] != ["5.0", "5.0"] or rows[0]["requestRs"] != "600.0":
    fail(f"CSV request columns: {[(r.get('requestGain'), r.get('requestRs')) for r in rows]}")
# The classic method without fields: no request object.
classic = json.loads(subprocess.run([batch], input="N,12,60,0.1,1000,5\n", capture_output=True,
                                    text=True).stdout)
if "request" in classic:
    fail("classic JSON states a request without fields")
# The sound design's circuit, checked.
d = lines[1]
circuit = (f"Q={d['Q1']},R1={d['R1']},R2={d['R2']},RC={d['RC']},RE={d['REb']},RES={d['RES']},"
           f"C1={d['C1']},C2={d['C2']},C3={d['C3']}")
line = f"N,12,60,0.1,1000,5,gain=5,rs=600,zin=2k,fhigh=20k,{circuit}"
run = subprocess.run([batch, "--check", "--jobs", "2"], input=line + "\n", capture_output=True,
                     text=True)
checked = json.loads(run.stdout)
if checked.get("method") != "check" or not checked.get("sound", {}).get("met"):
    fail(f"--check: {run.stdout[:400]} {run.stderr}")
elif checked["sound"]["gain"] != d["sound"]["gain"]:
    fail(f"--check gain {checked['sound']['gain']} against {d['sound']['gain']}")
page = f"{scratch}/check.html"
run = subprocess.run([report, "--check", line, "-o", page], capture_output=True, text=True)
if run.returncode != 0:
    fail(f"vord-report --check: {run.returncode} {run.stderr}")
elif "The circuit checked" not in open(page).read():
    fail("vord-report --check: the page says nothing of the circuit")
sys.exit(0 if ok else 1)
PY
exit $status
