#!/usr/bin/env bash
# The real vord-batch against inputs and outputs that fail: a full disk, closed
# and write-only descriptors, a directory, endless and very long lines under a
# memory limit; and the input it should take as a user writes it: files named
# on the command line, a header line, quoted answers, CSV out.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
batch="$build/vord-batch"

# expect_status WHAT EXPECTED ACTUAL
expect_status() {
  [ "$3" -eq "$2" ] || record_failure "$1: exit status $3, expected $2"
}
# expect_error WHAT TEXT: standard error is that one line
expect_error() {
  [ "$(cat "$scratch/err")" = "$2" ] || record_failure "$1: standard error '$(cat "$scratch/err")'"
}

worked="N, 12, 60, 0.1, 1000, 5"
printf '%s\n' "$worked" "$worked" >"$scratch/two.txt"

# Output that cannot be written: status 4 and the reason.
"$batch" <"$scratch/two.txt" >/dev/full 2>"$scratch/err"
expect_status "/dev/full" 4 $?
expect_error "/dev/full" "vord-batch: cannot write standard output: No space left on device"
"$batch" --help >/dev/full 2>"$scratch/err"
expect_status "--help to /dev/full" 4 $?
expect_error "--help to /dev/full" "vord-batch: cannot write standard output: No space left on device"
"$batch" --csv </dev/null >/dev/full 2>"$scratch/err"
expect_status "--csv header to /dev/full" 4 $?
"$batch" <"$scratch/two.txt" >&- 2>"$scratch/err"
expect_status "closed standard output" 4 $?
expect_error "closed standard output" "vord-batch: cannot write standard output: Bad file descriptor"

# Input that cannot be read: status 3 and the reason, nothing written.
"$batch" </ >"$scratch/out" 2>"$scratch/err"
expect_status "standard input a directory" 3 $?
expect_error "standard input a directory" "vord-batch: cannot read standard input: Is a directory"
"$batch" <&- >"$scratch/out" 2>"$scratch/err"
expect_status "closed standard input" 3 $?
expect_error "closed standard input" "vord-batch: cannot read standard input: Bad file descriptor"
[ -s "$scratch/out" ] && record_failure "closed standard input: output written"
"$batch" 0>"$scratch/write-only" >"$scratch/out" 2>"$scratch/err"
expect_status "write-only standard input" 3 $?
expect_error "write-only standard input" "vord-batch: cannot read standard input: Bad file descriptor"
"$batch" "$scratch/two.txt" "$scratch/nothing.txt" "$scratch" >"$scratch/out" 2>"$scratch/err"
expect_status "a missing file and a folder" 3 $?
[ "$(wc -l <"$scratch/out")" -eq 2 ] || record_failure "the readable file was not designed"
grep -qx "vord-batch: cannot open $scratch/nothing.txt: No such file or directory" "$scratch/err" ||
  record_failure "no word of the missing file: $(cat "$scratch/err")"
grep -qx "vord-batch: cannot read $scratch: Is a directory" "$scratch/err" ||
  record_failure "no word of the folder: $(cat "$scratch/err")"

# Endless input: one error for its line, then the end, in bounded memory.
(ulimit -v 50000 && exec "$batch" </dev/zero >"$scratch/out" 2>"$scratch/err")
rc=$?
expect_status "/dev/zero" 3 "$rc"
[ "$(cat "$scratch/out")" = '{"line":1,"error":"line too long"}' ] ||
  record_failure "/dev/zero output: $(head -c 200 "$scratch/out")"

# A 200 MB line between two designs under a 50 MB memory limit: the designs
# on either side are answered, the long line gets its error.
{
  echo "$worked"
  head -c 200000000 /dev/zero | tr '\0' '7'
  echo
  echo "P, -12, , 0.05, , 10"
} | (ulimit -v 50000 && exec "$batch" >"$scratch/out" 2>"$scratch/err")
rc=$?
expect_status "a long line" 0 "$rc"
[ -s "$scratch/err" ] && record_failure "a long line: standard error $(cat "$scratch/err")"
python3 - "$scratch/out" <<'PY' || record_failure "a long line's neighbours"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
ok = (len(lines) == 3 and lines[0]["Q1"] == "2N5089"
      and lines[1] == {"line": 2, "error": "line too long"}
      and lines[2]["line"] == 3 and lines[2]["pnp"] == 1)
if not ok:
    print("FAIL: a long line between two designs:", [str(l)[:80] for l in lines], file=sys.stderr)
sys.exit(0 if ok else 1)
PY

# Input as a user writes it: a header, a quoted answer with a comma, files on
# the command line, standard input as "-"; CSV out.
cat >"$scratch/sheet.csv" <<'IN'
polarity,supply,frequency,input,load,tolerance
N,"12,5",60,0.1,1000,5
N,2,60,0.1,1000,5
IN
echo "$worked" | "$batch" "$scratch/sheet.csv" - >"$scratch/out" 2>"$scratch/err"
expect_status "files and standard input" 0 $?
python3 - "$scratch/out" "$scratch/sheet.csv" <<'PY' || record_failure "files and standard input"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
sheet = sys.argv[2]
ok = True
def check(cond, what):
    global ok
    if not cond:
        print("FAIL:", what, file=sys.stderr)
        ok = False
check(len(lines) == 3, "three answers, got %d" % len(lines))
check(lines[0]["file"] == sheet and lines[0]["line"] == 2 and lines[0]["Vcc"] == 12.0,
      "quoted supply: %s" % str(lines[0])[:120])
check(lines[0]["panelRE"] == 665.0 and lines[0]["RE"] == 1200.0, "panelRE of the worked example")
check(lines[1] == {"line": 3, "file": sheet, "error": "Supply voltage should not less then 3 volts.",
                   "input": "N,2,60,0.1,1000,5"}, "error repeats the input: %s" % lines[1])
check("file" not in lines[2] and lines[2]["line"] == 1, "standard input after the file")
sys.exit(0 if ok else 1)
PY
"$batch" --csv "$scratch/sheet.csv" >"$scratch/out.csv" 2>"$scratch/err"
expect_status "--csv" 0 $?
python3 - "$scratch/out.csv" <<'PY' || record_failure "--csv"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
ok = (len(rows) == 2 and rows[0]["Q1"] == "2N5089" and rows[0]["Vcc"] == "12.0"
      and rows[0]["panelRE"] == "665.0" and rows[0]["error"] == ""
      and rows[1]["error"] == "Supply voltage should not less then 3 volts."
      and rows[1]["input"] == "N,2,60,0.1,1000,5" and rows[1]["Q1"] == "")
if not ok:
    print("FAIL: --csv rows:", rows, file=sys.stderr)
sys.exit(0 if ok else 1)
PY

e2e_finish "batch_io: all checks passed"
