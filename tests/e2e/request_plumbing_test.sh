#!/usr/bin/env bash
# The way a request travels, end to end: vord-report reading an endless line
# ends at once with "line too long"; input lines holding control bytes (the
# old field separator among them) give CSV rows of the header's width with
# both methods; a worker killed mid-run loses only its line's simulation,
# which says so, every line answered in order and none designed again.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
batch="$build/vord-batch"
report="$build/vord-report"

pids=()
stop_started() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
}
e2e_on_exit stop_started

# vord-report </dev/zero: the first line passes its bound at once.
timeout 10 "$report" -o "$scratch/z.html" </dev/zero 2>"$scratch/zero.err"
rc=$?
[ "$rc" -eq 1 ] || record_failure "vord-report </dev/zero: exit status $rc"
grep -qx '{"line":1,"error":"line too long"}' "$scratch/zero.err" ||
  record_failure "vord-report </dev/zero: $(head -c 200 "$scratch/zero.err")"
[ -e "$scratch/z.html" ] && record_failure "vord-report </dev/zero wrote a page"

# Control bytes in the input, through the workers and into CSV.
printf 'N, 12, 60, 0.1, 1000, 5\nN, 12\x1f, 60, 0.1, 1000, 5\nN, 12, 60, "0.1\x1f\x01\x02\r", 1000, 5\nN, 12, \x1f\x1e\x1d\n"x\x1fy",1,2,3,4,5\nN, 12, 60, 0.1, 1000, 5\n' \
  >"$scratch/control.txt"
for method in classic sound; do
  "$batch" --method "$method" --simulate --csv --jobs 2 "$scratch/control.txt" \
    >"$scratch/$method.csv" 2>"$scratch/$method.err" ||
    record_failure "--method $method --csv: status $?: $(cat "$scratch/$method.err")"
  python3 - "$scratch/$method.csv" <<'PY' || record_failure "--method $method --csv: the rows"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8", errors="replace")))
header = rows[0]
assert len(rows) == 7, len(rows)
assert all(len(r) == len(header) for r in rows), [len(r) for r in rows]
assert [r[1] for r in rows[1:]] == ["1", "2", "3", "4", "5", "6"], [r[1] for r in rows[1:]]
assert rows[1][2] == "" and rows[6][2] == "" and rows[1][4:] == rows[6][4:], "lines 1 and 6"
assert rows[4][2] and "\\x1F" in rows[4][3], rows[4][:4]
PY
done

# A worker killed mid-run: its line keeps its design, and its simulation
# says what happened.
for i in $(seq 1 200); do echo "N, 12, 60, 0.1, $((1000 + i)), 5"; done >"$scratch/many.txt"
"$batch" --simulate --jobs 2 "$scratch/many.txt" >"$scratch/many.jsonl" 2>"$scratch/many.err" &
batch_pid=$!
pids+=("$batch_pid")
victim=""
for _ in $(seq 1 100); do
  victim=$(pgrep -P "$batch_pid" | head -1)
  [ -n "$victim" ] && [ -s "$scratch/many.jsonl" ] && break
  sleep 0.05
done
[ -n "$victim" ] || record_failure "no worker of vord-batch was found"
[ -n "$victim" ] && kill -KILL "$victim"
wait "$batch_pid"
rc=$?
[ "$rc" -eq 0 ] || record_failure "vord-batch with a killed worker: exit status $rc: $(cat "$scratch/many.err")"
python3 - "$scratch/many.jsonl" <<'PY' || record_failure "vord-batch with a killed worker: the lines"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
assert [l["line"] for l in lines] == list(range(1, 201)), "every line, in order"
lost = [l for l in lines if "error" in l["simulation"]]
assert len(lost) == 1, [l["simulation"] for l in lost]
assert lost[0]["simulation"]["error"].startswith("the simulation stopped: "), lost[0]["simulation"]
assert "signal 9" in lost[0]["simulation"]["error"], lost[0]["simulation"]
assert lost[0]["Q1"] == "2N5089" and lost[0]["RL"] == 1000 + lost[0]["line"], lost[0]
assert all("gain" in l["simulation"] for l in lines if l is not lost[0])
PY

e2e_finish "request_plumbing_test: ok"
