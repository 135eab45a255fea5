#!/usr/bin/env bash
# Tables that change while the program runs. The real program in tmux, beside
# its own copy of the tables: a table moved away, replaced by NaN records or
# grown to 1 GB between two designs, and moved away during a long centring,
# stops the design with a notice naming the table and what is wrong with it;
# Enter then ends the program with status 1. A table cut short, so that a
# resistor or a capacitor lies beyond it, stops the design naming the part,
# the value and the table's range; a capacitor below the smallest takes the
# smallest. vord-batch gives an error for such a line and exit 1 after its
# input, and designs from the tables it read at start when they move later.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

cp "$build/vord" "$build/vord-batch" "$scratch/"
reset_tables() {
  rm -rf "$scratch/ZARNO"
  cp -r "$build/ZARNO" "$scratch/ZARNO"
}

# keep_records FILE RECORD_BYTES PREDICATE: keeps the records whose value
# makes the Python expression PREDICATE (over v) true.
keep_records() {
  python3 - "$scratch/ZARNO/$1" "$2" "$3" <<'PY'
import struct, sys
path, n, keep = sys.argv[1], int(sys.argv[2]), sys.argv[3]
data = open(path, "rb").read()
records = [data[i:i + n] for i in range(0, len(data) - 7, n)]
kept = [r for r in records if eval(keep, {"v": struct.unpack("<d", r[:8])[0]})]
open(path, "wb").write(b"".join(kept))
PY
}

start() {
  tmux_stop
  tmux_start "tables-$1" 80 30 env TERM=xterm-256color LANG=C.UTF-8 "$scratch/vord"
  tmux_wait_for "Press <ENTER> to continue." || return 1
  tmux_keys Enter
  tmux_wait_for "Select NPN or PNP"
}

# answer A1 ... A6: the six answers of one design.
answer() {
  local a
  for a in "$@"; do tmux_keys -- "$a" Enter; done
}

# expect_notice CASE NOTICE DETAIL: the notice stands at row 10 and its
# detail at row 12, both from column 10; Enter ends the program with status 1
# and the terminal restored.
expect_notice() {
  local name=$1 notice=$2 detail=$3
  if ! tmux_wait_for "$notice" 20; then
    record_failure "$name: no notice '$notice'"
    return
  fi
  local row10 row12
  row10=$(tmux_row 10)
  row12=$(tmux_row 12)
  [ "${row10:9:${#notice}}" = "$notice" ] || record_failure "$name: row 10 is '$row10'"
  [ "${row12:9:${#detail}}" = "$detail" ] || record_failure "$name: row 12 is '$row12', expected '$detail'"
  tmux_screen | grep -q "Do you wish" && record_failure "$name: a result screen"
  tmux_keys Enter
  if ! tmux_wait_exit 10; then
    record_failure "$name: Enter did not end the program"
    return
  fi
  [ "$EXIT_STATUS" = 1 ] || record_failure "$name: exit status $EXIT_STATUS, expected 1"
  tmux_terminal_restored || record_failure "$name: terminal not restored"
}

worked=(N 12 "" 0.1 "" 5)

# Between two designs: the first design is whole, the second meets the change.
between() {
  local name=$1 notice=$2 detail=$3
  shift 3
  reset_tables
  start "$name" || { record_failure "$name: no form"; return; }
  answer "${worked[@]}"
  tmux_wait_for "Do you wish to do another Y/N" 30 || { record_failure "$name: no first result"; return; }
  tmux_screen | grep -qF "100 K" || record_failure "$name: first design's R1 is not 100 K"
  "$@"
  tmux_keys y
  tmux_wait_for "Select NPN or PNP" || { record_failure "$name: no second form"; return; }
  answer "${worked[@]}"
  expect_notice "$name" "$notice" "$detail"
}

move_away() { mv "$scratch/ZARNO/5RESARY.DAT" "$scratch/ZARNO/CAPTRARY.DAT" "$scratch/"; }
nan_records() {
  python3 -c "import struct,sys; open(sys.argv[1],'wb').write(struct.pack('<d', float('nan')) * 169)" \
    "$scratch/ZARNO/5RESARY.DAT"
}
grow() { truncate -s 1G "$scratch/ZARNO/5RESARY.DAT"; }

between moved "The standard-value table 5RESARY.DAT cannot be used." "It is missing." move_away
between replaced "The standard-value table 5RESARY.DAT cannot be used." \
  "It holds a value that is not a finite number at record 1." nan_records
between grown "The standard-value table 5RESARY.DAT cannot be used." \
  "It has 1073741824 bytes, far more than any table holds." grow

# During a long centring (PNP, -3 V, 0.1 V into 10 ohm, 1 %: 8,332 steps, each
# rounding from 1RESARY.DAT). The centring takes some tens of milliseconds, so
# strace holds every file open for a millisecond to make it last seconds; the
# table is moved away while the centring screen shows.
command -v strace >/dev/null || record_failure "strace is needed to slow the centring"
reset_tables
tmux_stop
tmux_start tables-centring 80 30 env TERM=xterm-256color LANG=C.UTF-8 \
  strace -f -qq --seccomp-bpf -o /dev/null -e trace=openat -e inject=openat:delay_exit=1000 \
  "$scratch/vord"
if tmux_wait_for "Press <ENTER> to continue." 20; then
  tmux_keys Enter
  tmux_wait_for "Select NPN or PNP" || record_failure "centring: no form"
  answer P -3 "" 0.1 10
  tmux_wait_for "Resistor tolerance" || record_failure "centring: no tolerance prompt"
  tmux_keys 1 Enter
  if tmux_wait_for "CALCULATING Q POINT" 20; then
    mv "$scratch/ZARNO/1RESARY.DAT" "$scratch/"
    expect_notice centring "The standard-value table 1RESARY.DAT cannot be used." "It is missing."
  else
    record_failure "centring: no centring screen"
  fi
else
  record_failure "centring: no title screen"
fi

# A table cut at a record boundary passes the start-up check; the design stops
# at the first resistor beyond it.
reset_tables
keep_records 5RESARY.DAT 8 "v <= 110"
start cut || record_failure "cut: no form"
answer "${worked[@]}"
expect_notice cut "R1 needs 101000 ohms, beyond the table 5RESARY.DAT." "The table holds 1 to 110 ohms."

# A capacitor above the largest stops the design; one below the smallest takes
# the smallest.
reset_tables
keep_records CAPTRARY.DAT 12 "v <= 1e-6"
start capacitors-above || record_failure "capacitors-above: no form"
answer "${worked[@]}"
expect_notice capacitors-above "C1 needs 5.927" "The table holds 1e-12 to 1e-06 farads."
reset_tables
keep_records CAPTRARY.DAT 12 "v >= 1e-3"
start capacitors-below || record_failure "capacitors-below: no form"
answer "${worked[@]}"
if tmux_wait_for "Do you wish to do another Y/N" 30; then
  [ "$(tmux_screen | grep -c ' 1000 uf')" -eq 3 ] ||
    record_failure "capacitors-below: C1 to C3 are not the smallest, 1000 uf: $(tmux_screen | grep uf)"
else
  record_failure "capacitors-below: no result screen"
fi
tmux_stop

# vord-batch: an error for each line that meets the cut table, the others
# designed, exit 1 after the input.
reset_tables
keep_records 5RESARY.DAT 8 "v <= 110"
printf 'N, 12, 60, 0.1, 1000, 5\nN, 12, 60, 0.1, 1000, 10\n' |
  "$scratch/vord-batch" >"$scratch/out" 2>"$scratch/err"
rc=$?
[ "$rc" = 1 ] || record_failure "batch cut: exit status $rc, expected 1"
python3 - "$scratch/out" <<'PY' || record_failure "batch cut: the answers"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
ok = (len(lines) == 2 and lines[0]["line"] == 1
      and lines[0]["error"].startswith("R1 needs 101000 ohms")
      and lines[0]["error"].endswith("beyond the table 5RESARY.DAT. The table holds 1 to 110 ohms.")
      and lines[0]["input"] == "N, 12, 60, 0.1, 1000, 5"
      and lines[1]["line"] == 2 and lines[1]["Q1"] == "2N5089")
if not ok:
    print("FAIL: batch cut:", lines, file=sys.stderr)
sys.exit(0 if ok else 1)
PY

# vord-batch reads its tables once: moved away while it runs, they still give
# the same designs.
reset_tables
mkfifo "$scratch/fifo"
"$scratch/vord-batch" <"$scratch/fifo" >"$scratch/out" 2>"$scratch/err" &
batch_pid=$!
exec 3>"$scratch/fifo"
echo "N, 12, 60, 0.1, 1000, 5" >&3
# It reads its tables before its first line: once the line has left the
# pipe, the tables are read.
wait_until 20 nothing_to_read 3 || record_failure "batch moved: the first line was not read"
mv "$scratch/ZARNO" "$scratch/ZARNO.away"
echo "N, 12, 60, 0.1, 1000, 5" >&3
exec 3>&-
wait "$batch_pid"
rc=$?
mv "$scratch/ZARNO.away" "$scratch/ZARNO"
[ "$rc" = 0 ] || record_failure "batch moved: exit status $rc ($(cat "$scratch/err"))"
[ "$(sed -n 1p "$scratch/out" | cut -d, -f2-)" = "$(sed -n 2p "$scratch/out" | cut -d, -f2-)" ] ||
  record_failure "batch moved: the two designs differ"

e2e_finish "tables changed: every case stops with its notice"
