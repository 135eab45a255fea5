#!/usr/bin/env bash
# The real vord-batch's worker processes when they are lost: stopped while a
# flood of lines comes in (the tool's memory bounded), then killed (every
# line answered, in order), none allowed by a process limit; and CSV rows
# that input bytes cannot split, whatever travels through the workers.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
batch="$build/vord-batch"

started=()
stop_started() {
  local pid
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; done
}
e2e_on_exit stop_started

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
child_count_at_least() { [ "$(pgrep -P "$1" | wc -l)" -ge "$2" ]; }

good="N, 12, 60, 0.1, 1000, 5"
bad="N, 99999, 60, 0.1, 1000, 5"
flood_chunks=200
chunk_lines=1000

# The input: six designs; at "go" a flood of chunks, each two designs then
# refused lines, its progress in "progress"; at "end" four designs more.
cat >"$scratch/feed.py" <<'PY'
import os, sys, time
scratch, good, bad, chunks, chunk_lines = sys.argv[1:6]
out = sys.stdout.buffer
def wait_for(name):
    while not os.path.exists(os.path.join(scratch, name)):
        time.sleep(0.01)
def progress(text):
    path = os.path.join(scratch, "progress")
    with open(path + ".new", "w") as f:
        f.write(text)
    os.replace(path + ".new", path)
out.write((good + "\n").encode() * 6)
out.flush()
wait_for("go")
chunk = (good + "\n").encode() * 2 + (bad + "\n").encode() * (int(chunk_lines) - 2)
for i in range(int(chunks)):
    out.write(chunk)
    out.flush()
    progress(str(i + 1))
progress("all")
wait_for("end")
out.write((good + "\n").encode() * 4)
PY
mkfifo "$scratch/in"
python3 "$scratch/feed.py" "$scratch" "$good" "$bad" "$flood_chunks" "$chunk_lines" \
  >"$scratch/in" &
feed=$!
started+=("$feed")
"$batch" --simulate --jobs 2 <"$scratch/in" >"$scratch/out" 2>"$scratch/err" &
tool=$!
started+=("$tool")

wait_until 60 child_count_at_least "$tool" 2 || record_failure "timed out waiting for two workers"

# One worker stopped: the design it holds (from the first pair of designs
# at the latest, as the other is busy with its first) waits while the other
# designs and the refused lines pile up behind it, as far as the tool lets
# them; then it is killed.
stopped=$(pgrep -P "$tool" | tail -n 1)
kill -STOP "$stopped"
before=$(rss_kb "$tool")
touch "$scratch/go"
last=""
same=0
while [ "$same" -lt 20 ]; do # two seconds without progress, or all of it written
  now=$(cat "$scratch/progress" 2>/dev/null || echo 0)
  [ "$now" = all ] && break
  if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
  last=$now
  sleep 0.1
done
after=$(rss_kb "$tool")
grown=$((after - before))
echo "tool's memory while a worker stood stopped: $before kB to $after kB (input read: $last)"
[ "$grown" -lt 8192 ] || record_failure "the tool read ahead without bound: $grown kB more"
[ "$now" = all ] && record_failure "the tool read all of the flood while a worker stood stopped"
kill -KILL "$stopped"
touch "$scratch/end"
wait "$tool"
tool_status=$?
wait "$feed"
[ "$tool_status" -eq 0 ] || record_failure "exit status $tool_status after lost workers: $(cat "$scratch/err")"
python3 - "$scratch/out" $((6 + flood_chunks * chunk_lines + 4)) "$chunk_lines" <<'PY' || record_failure "lost workers"
import json, sys
lines = [json.loads(text) for text in open(sys.argv[1], encoding="utf-8")]
total, chunk_lines = int(sys.argv[2]), int(sys.argv[3])
numbers = [line["line"] for line in lines]
if numbers != list(range(1, total + 1)):
    sys.exit(f"FAIL: {len(numbers)} lines answered, out of order or missing (of {total})")
killed = "the simulation stopped: the worker designing this line ended by signal 9 (Killed)"
designs = set(range(1, 7)) | set(range(total - 3, total + 1))
designs |= {n for n in range(7, total - 3) if (n - 7) % chunk_lines < 2}
held = [line for line in lines if line.get("simulation", {}).get("error") == killed]
if len(held) != 1:
    sys.exit(f"FAIL: {len(held)} lines say their worker was killed: {held[:3]}")
for number in designs:
    line = lines[number - 1]
    if "gain" not in line.get("simulation", {}) and line is not held[0]:
        sys.exit(f"FAIL: line {number}: {line}")
refused = [line for line in lines if line["line"] not in designs]
if any(line.get("error") != "Must be 40 volts or less for this design." for line in refused):
    sys.exit("FAIL: a refused line lost its error")
PY

# A process limit that leaves no room for a worker: each line says so at once.
limited() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups bash -c 'ulimit -u 1 && exec "$@"' _ "$@"
  else
    bash -c 'ulimit -u 1 && exec "$@"' _ "$@"
  fi
}
printf '%s\n' "$good" "$good" >"$scratch/two.txt"
chmod 644 "$scratch/two.txt"
no_fork="no worker process could be started (fork: Resource temporarily unavailable)"
for method in classic sound; do
  if [ "$method" = classic ]; then
    arguments=(--simulate)
    expected="\"simulation\":{\"error\":\"the simulation stopped: $no_fork\"}"
  else
    arguments=(--method sound)
    expected="\"error\":\"the sound method's simulation stopped: $no_fork\""
  fi
  timeout 60 bash -c "$(declare -f limited); limited \"\$@\"" _ "$batch" "${arguments[@]}" \
    <"$scratch/two.txt" >"$scratch/limited" 2>"$scratch/err"
  limited_status=$?
  [ "$limited_status" -eq 0 ] || record_failure "$method under ulimit -u 1: exit status $limited_status"
  [ "$(grep -cF "$expected" "$scratch/limited")" -eq 2 ] ||
    record_failure "$method under ulimit -u 1: $(cut -c1-300 "$scratch/limited")"
done

# Control bytes, unit separators among them, in lines refused by the tool
# and by the workers: every row keeps the header's columns.
printf '%s\n' "$good" >"$scratch/control.txt"
printf 'N, 12\x1F, 60\x01\x02, 0.1\x0B\x0C\r, 1000\x1B[31m, 5\x7F\x00, 9\n' >>"$scratch/control.txt"
printf 'Z\x1F1\x1F{"line":99}\x1Fx, 12\n' >>"$scratch/control.txt"
printf 'N, 99\x1F, 60\x01\x1F\x1F, 0.1, 1000, 5\x7F\r\n' >>"$scratch/control.txt"
printf '%s\n' "$good" >>"$scratch/control.txt"
"$batch" --method sound --csv "$scratch/control.txt" >"$scratch/control.csv" 2>"$scratch/err"
csv_status=$?
[ "$csv_status" -eq 0 ] || record_failure "--method sound --csv with control bytes: exit status $csv_status"
python3 - "$scratch/control.csv" <<'PY' || record_failure "the CSV rows with control bytes"
import csv, sys
with open(sys.argv[1], encoding="utf-8", errors="surrogateescape", newline="") as f:
    rows = list(csv.reader(f))
header, rows = rows[0], rows[1:]
if [row[1] for row in rows] != ["1", "2", "3", "4", "5"]:
    sys.exit(f"FAIL: CSV rows split or lost: {rows}")
for row in rows:
    if len(row) != len(header):
        sys.exit(f"FAIL: a row of {len(row)} columns, the header has {len(header)}: {row}")
    if any(ord(c) < 0x20 or ord(c) == 0x7F for field in row for c in field):
        sys.exit(f"FAIL: a control byte written as it is: {row}")
if rows[3][3] != "N, 99\\x1F, 60\\x01\\x1F\\x1F, 0.1, 1000, 5\\x7F":
    sys.exit(f"FAIL: the worker's refused line's input: {rows[3][3]!r}")
if rows[0][2] or rows[4][2] or not rows[1][2] or not rows[2][2]:
    sys.exit(f"FAIL: errors in the wrong rows: {[row[2] for row in rows]}")
PY

e2e_finish "batch_workers_test: ok"
