#!/usr/bin/env bash
# vord-batch --simulate, --netlist and --jobs end to end with the real
# libngspice: the simulation object's keys and verdicts, the worked example's
# figures, a rejected line left as it was, the same output with one worker
# and with four, netlists to standard output and to DIR/N.cir, nothing on
# standard error, and neither the working folder's nor the user's .spiceinit
# read (a hostile one in the working folder would leave a file behind; strace
# shows which start-up files are looked at).
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
batch="$build/vord-batch"

cat >"$scratch/designs.txt" <<'IN'
N, 12, 60, 0.1, 1000, 5
P, -24, , 0.05, 330, 10
N, 2, 60, 0.1, 1000, 5
N, 20, 1000, 0.01, 10000, 1
P, -9, 100, 0.003, 2000, 10
IN

# A .spiceinit that ngspice would run if it read the working folder's.
mkdir "$scratch/work"
printf 'shell touch %s/spiceinit-was-read\n' "$scratch" >"$scratch/work/.spiceinit"

(cd "$scratch/work" && "$batch" --simulate --jobs 1 "$scratch/designs.txt") \
  >"$scratch/one.jsonl" 2>"$scratch/err.txt"
rc=$?
[ "$rc" -eq 0 ] || record_failure "exit status $rc with --simulate"
[ -s "$scratch/err.txt" ] && record_failure "standard error: $(cat "$scratch/err.txt")"
[ -e "$scratch/spiceinit-was-read" ] && record_failure "the working folder's .spiceinit was read"

(cd "$scratch/work" && "$batch" --simulate --jobs 4 "$scratch/designs.txt") >"$scratch/four.jsonl" 2>/dev/null
cmp -s "$scratch/one.jsonl" "$scratch/four.jsonl" || record_failure "--jobs 4 gives other output than --jobs 1"

python3 - "$scratch/one.jsonl" <<'PY' || record_failure "the simulation objects"
import json, sys
lines = [json.loads(text) for text in open(sys.argv[1], encoding="utf-8")]
ok = True
def check(condition, what):
    global ok
    if not condition:
        print("FAIL:", what, file=sys.stderr)
        ok = False
check([d["line"] for d in lines] == [1, 2, 3, 4, 5], "one line a design, in input order")
keys = ["VB", "VE", "VCEQ", "ICQ", "gain", "Zin", "fLow3dB", "fHigh3dB", "THDpercent",
        "outPeakPos", "outPeakNeg", "VinFor1pctTHD", "corners", "agreesWithPanel", "meetsRequest"]
for d in lines:
    if "error" in d:
        continue
    s = d.get("simulation", {})
    check(list(s) == keys, f"line {d['line']}: simulation keys {list(s)}")
    check(list(s.get("corners", {})) == ["VCEQmin", "VCEQmax", "ICQmin", "ICQmax"], "corner keys")
    for verdict in ("agreesWithPanel", "meetsRequest"):
        v = s.get(verdict, {})
        check(v.get("ok") == (v.get("reasons") == []), f"line {d['line']}: {verdict} {v}")
check("error" in lines[2] and "simulation" not in lines[2], "a rejected line has no simulation")
w = lines[0]["simulation"]
check(abs(w["outPeakPos"] - 1.34) < 0.1 and abs(w["outPeakNeg"] - 2.86) < 0.15,
      f"worked example peaks +{w['outPeakPos']} / -{w['outPeakNeg']}")
check(w["THDpercent"] > 10 and not w["meetsRequest"]["ok"], "worked example distorts")
check(any("THD" in r for r in w["meetsRequest"]["reasons"]), "THD named as the reason")
check(w["agreesWithPanel"]["ok"], "worked example agrees with the panel")
p = lines[1]["simulation"]
check(p["VCEQ"] > 0 and p["ICQ"] > 0, "PNP figures are magnitudes")
sys.exit(0 if ok else 1)
PY

# The user's start-up files: ngspice looks for spinit and .spiceinit only in
# the simulator's private start-up folder.
if command -v strace >/dev/null; then
  (cd "$scratch/work" && strace -f -e trace=access,openat,stat,newfstatat,chdir \
      -o "$scratch/trace.txt" "$batch" --simulate --jobs 1 "$scratch/designs.txt" >/dev/null 2>&1)
  outside=$(grep -E '"/[^"]*(spiceinit|spinit)"' "$scratch/trace.txt" | grep -v 'vord-ngspice-' || true)
  [ -n "$outside" ] && record_failure "start-up files looked for outside the private folder: $outside"
  grep -q 'chdir(".*vord-ngspice-' "$scratch/trace.txt" ||
    record_failure "ngspice did not start in the private folder"
fi

# Netlists: after each design's line, or one file a design named for its line.
printf 'N, 12, 60, 0.1, 1000, 5\nN, 2, 60, 0.1, 1000, 5\nP, -9, 100, 0.003, 2000, 10\n' >"$scratch/three.txt"
"$batch" --netlist "$scratch/three.txt" >"$scratch/netlists.txt" 2>"$scratch/err.txt" ||
  record_failure "--netlist exit status"
[ "$(grep -c '^\.end$' "$scratch/netlists.txt")" -eq 2 ] || record_failure "two netlists on standard output"
grep -q '^VCC vcc 0 DC 1.2e+01$' "$scratch/netlists.txt" || record_failure "the worked example's supply line"
"$batch" --netlist-dir "$scratch/nets" "$scratch/three.txt" >"$scratch/lines.jsonl" ||
  record_failure "--netlist-dir exit status"
[ "$(wc -l <"$scratch/lines.jsonl")" -eq 3 ] || record_failure "--netlist-dir: only the JSON lines on standard output"
[ -f "$scratch/nets/1.cir" ] && [ -f "$scratch/nets/3.cir" ] || record_failure "DIR/1.cir and DIR/3.cir"
[ -e "$scratch/nets/2.cir" ] && record_failure "no netlist for a rejected line"
grep -q '^.model 2N5087 PNP(' "$scratch/nets/3.cir" || record_failure "the PNP netlist's model card"

# Usage errors: status 2 and the reason.
"$batch" --jobs 0 </dev/null >/dev/null 2>"$scratch/err.txt"
[ $? -eq 2 ] || record_failure "--jobs 0 is not taken"
"$batch" --netlist --csv </dev/null >/dev/null 2>"$scratch/err.txt"
[ $? -eq 2 ] || record_failure "--netlist into CSV is taken"

e2e_finish "simulate_test: ok"
