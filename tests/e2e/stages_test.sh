#!/usr/bin/env bash
# The real vord-batch on requests one stage cannot serve: a speaker load gets
# an emitter follower after the gain stage, a gain of 200 at 10 mV a second
# gain stage, each met in simulation with both stages in the JSON and the
# CSV's stage count; the chain's netlist, written by --netlist-dir, run by
# the ngspice program on its own gives the JSON's gain; the whole chain holds
# across the spread, in the JSON and the CSV alike; the same two stages
# checked with --check are met again; the report page draws both stages.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
batch="$build/vord-batch"

printf 'N,12,100,0.01,8,5,gain=10\nN,24,60,0.01,10000,5,gain=200\n' >"$scratch/lines.txt"
"$batch" --method sound --netlist-dir "$scratch/netlists" <"$scratch/lines.txt" \
  >"$scratch/out.jsonl" 2>"$scratch/err.txt" || record_failure "exit status $?"
[ -s "$scratch/err.txt" ] && record_failure "standard error: $(cat "$scratch/err.txt")"
"$batch" --method sound --csv <"$scratch/lines.txt" >"$scratch/out.csv" ||
  record_failure "CSV exit status $?"

python3 - "$scratch" <<'PY' || record_failure "the two-stage designs"
import csv, json, re, subprocess, sys
scratch = sys.argv[1]
ok = True
def check(cond, what):
    global ok
    if not cond:
        print("FAIL:", what, file=sys.stderr)
        ok = False
designs = [json.loads(line) for line in open(scratch + "/out.jsonl")]
check(len(designs) == 2, "two designs")
kinds = [["commonEmitter", "emitterFollower"], ["commonEmitter", "commonEmitter"]]
targets = [10, 200]
for design, kind, target in zip(designs, kinds, targets):
    sound = design["sound"]
    check(sound["met"], "met: %s" % sound["reasonText"])
    stages = sound.get("stages", [])
    check([s["kind"] for s in stages] == kind, "kinds %r" % [s["kind"] for s in stages])
    check(abs(sound["gain"] / target - 1) <= 0.05, "gain %r for %r" % (sound["gain"], target))
    check(all(s["simulated"]["VCEmin"] >= 1 for s in stages), "VCE at the corners")
    # The chain's netlist alone in ngspice: its gain as the JSON's.
    deck = open("%s/netlists/%d.cir" % (scratch, design["line"])).read()
    deck = deck.replace(".end\n", ".control\nrun\nsetplot ac1\nmeas ac gmax max vm(out)\nquit\n.endc\n.end\n")
    open(scratch + "/alone.cir", "w").write(deck)
    run = subprocess.run(["ngspice", "-b", scratch + "/alone.cir"], capture_output=True, text=True)
    found = re.search(r"gmax\s*=\s*([-+0-9.eE]+)", run.stdout)
    check(found is not None, "ngspice measured no gain: " + run.stdout[-500:])
    if found:
        check(abs(float(found.group(1)) / sound["gain"] - 1) < 0.005,
              "ngspice %s against %r" % (found.group(1), sound["gain"]))
    # The circuit to check: every stage's values, stage 2's with _2.
    fields = ""
    for k, s in enumerate(stages):
        n = "_2" if k else ""
        for name, value in s["values"].items():
            fields += ",%s%s=%r" % ("RE" if name == "REb" else name, n, value["value"])
        fields += ",Q%s=%s" % (n, s["Q"])
    open(scratch + "/check.txt", "a").write(
        open(scratch + "/lines.txt").read().splitlines()[design["line"] - 1] + fields + "\n")
rows = list(csv.DictReader(open(scratch + "/out.csv")))
check([r["stages"] for r in rows] == ["2", "2"], "CSV stages %r" % [r.get("stages") for r in rows])
# The whole chain across the spread: every corner with both stages' figures,
# held, and the CSV's spread columns the JSON's.
for design, row in zip(designs, rows):
    spread = design["sound"].get("spread", {})
    corners = spread.get("corners", [])
    check(spread.get("ok") and len(corners) >= 2 and
          all(len(c.get("stages", [])) == 2 for c in corners), "the chain's spread %r" % spread)
    check(all(min(s["VCEmin"] for s in c["stages"]) == c["VCEmin"] >= 1 for c in corners),
          "each corner's VCE its lowest stage's")
    check(row["spreadOk"] == "true" and row["spreadCorners"] == str(len(corners)) and
          float(row["spreadVCEmin"]) == spread["VCEmin"]["value"] and
          row["spreadVCEminCorner"] == spread["VCEmin"]["corner"], "CSV spread %r" % row)
sys.exit(0 if ok else 1)
PY

"$batch" --check <"$scratch/check.txt" >"$scratch/check.jsonl" || record_failure "--check exit $?"
python3 - "$scratch/check.jsonl" <<'PY' || record_failure "the two-stage circuits checked"
import json, sys
checked = [json.loads(line) for line in open(sys.argv[1])]
ok = len(checked) == 2 and all(c["method"] == "check" and c["sound"]["met"] and
                                len(c["sound"]["stages"]) == 2 for c in checked)
if not ok:
    print("FAIL:", [c.get("sound", c) for c in checked], file=sys.stderr)
sys.exit(0 if ok else 1)
PY

# The report page draws both stages and offers the chain's bench files;
# --export-dir writes the chain's.
"$build/vord-report" --method sound 'N,12,100,0.01,8,5,gain=10' -o "$scratch/page.html" ||
  record_failure "vord-report exit status $?"
grep -q '<section id="stages">' "$scratch/page.html" || record_failure "no stages on the page"
grep -q 'emitter follower' "$scratch/page.html" || record_failure "no follower on the page"
"$batch" --method sound --export-dir "$scratch/bench" <"$scratch/lines.txt" >/dev/null ||
  record_failure "--export-dir exit status $?"
# Both chains' bench files made: among them the parts list, which refuses a
# coupling capacitor whose DC voltage changes sign over the corners.
for n in 1 2; do
  grep -q 'Q2' "$scratch/bench/$n.cir" 2>/dev/null ||
    record_failure "no chain netlist exported for line $n"
  [ -s "$scratch/bench/$n.bom.csv" ] || record_failure "no parts list for line $n"
done

e2e_finish "stages: all checks passed"
