#!/usr/bin/env bash
# When the simulator's private start-up folder cannot be made ready (its
# .spiceinit cannot be made or written, the folder cannot be entered, or the
# working folder cannot be gone back to afterwards), the simulation refuses
# with the reason in plain words and the program goes on with the design;
# ngspice never starts with the files of the environment, the home folder or
# the working folder in its place, and the private folder does not stay
# behind. The system's refusals come from a preloaded library
# (startup_faults.c); hostile start-up files are planted in the working
# folder, in HOME and in SPICE_SCRIPTS as in simulator_startup_test.sh.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
batch="$build/vord-batch"
report="$build/vord-report"
shim="$build/tests/libvord_startup_faults.so"
[ -e "$shim" ] || fail "no $shim"

request='N, 12, 60, 0.1, 1000, 5'
printf '%s\n%s\n' "$request" 'P, -9, 1000, 0.01, 10000, 1' >"$scratch/designs.txt"

work="$scratch/work"
mkdir -p "$work" "$scratch/home" "$scratch/scripts"
for file in "$work/.spiceinit" "$scratch/home/.spiceinit" "$scratch/scripts/spinit"; do
  printf 'shell touch %s/ran\noption temp=150\n' "$scratch" >"$file"
done

# fault | the reason the simulation gives
cases=(
  "spiceinit-open|the simulator's start-up file could not be made: Permission denied"
  "spiceinit-write|the simulator's start-up file could not be written: No space left on device"
  "chdir|the simulator's private start-up folder could not be entered: Permission denied"
  "fchdir|the simulator could not go back to the working folder: Input/output error"
)

for entry in "${cases[@]}"; do
  fault=${entry%%|*}
  reason=${entry#*|}
  tmp="$scratch/tmp-$fault"
  out="$scratch/out-$fault"
  mkdir -p "$tmp" "$out"
  faulty=(env TMPDIR="$tmp" HOME="$scratch/home" SPICE_SCRIPTS="$scratch/scripts"
    LD_PRELOAD="$shim" VORD_TEST_STARTUP_FAULT="$fault")
  # Each tool: its status, what it wrote, what it said on standard error.
  run() {
    local name=$1
    shift
    local status=0
    (cd "$work" && "${faulty[@]}" "$@") >"$out/$name" 2>"$out/$name.err" || status=$?
    [ "$status" -eq 0 ] || record_failure "$fault: $name ended with status $status"
    if grep -Eqi 'sanitizer|segmentation|abort' "$out/$name.err"; then
      record_failure "$fault: $name: $(head -3 "$out/$name.err")"
    fi
  }
  run simulate.jsonl "$batch" --simulate --jobs 1 "$scratch/designs.txt"
  run workers.jsonl "$batch" --simulate --jobs 2 "$scratch/designs.txt"
  run sound.jsonl "$batch" --method sound --simulate --jobs 1 "$scratch/designs.txt"
  run report.err.txt "$report" "$request" -o "$out/page.html"

  # Every design is still written, its simulation the reason.
  for file in simulate.jsonl workers.jsonl sound.jsonl; do
    [ "$(grep -c '"polarity"' "$out/$file")" -eq 2 ] ||
      record_failure "$fault: $file does not hold both designs"
    [ "$(grep -cF "\"simulation\":{\"error\":\"no simulator: $reason\"}" "$out/$file")" -eq 2 ] ||
      record_failure "$fault: $file: $(grep -o '"simulation":{[^}]*}' "$out/$file" | head -1)"
  done
  [ -s "$out/page.html" ] || record_failure "$fault: vord-report wrote no page"
  # The page writes the apostrophe as a character reference.
  grep -qF "no simulator: $(printf '%s' "$reason" | sed "s/'/\&#39;/g")" "$out/page.html" ||
    record_failure "$fault: the page does not give the reason"

  [ -e "$scratch/ran" ] && record_failure "$fault: a start-up file ran inside the simulator"
  rm -f "$scratch/ran"
  left=$(find "$tmp" -mindepth 1 -maxdepth 1 -name 'vord-ngspice-*' | head -1)
  [ -z "$left" ] || record_failure "$fault: the private folder $left stayed behind"
done

# Without a fault the same setting simulates, and the planted files still do
# not run: the shim changes nothing else.
(cd "$work" && env TMPDIR="$scratch" HOME="$scratch/home" SPICE_SCRIPTS="$scratch/scripts" \
  LD_PRELOAD="$shim" "$batch" --simulate --jobs 1 "$scratch/designs.txt") >"$scratch/plain.jsonl"
grep -q '"gain":25\.' "$scratch/plain.jsonl" || record_failure "without a fault: the worked example's gain"
[ -e "$scratch/ran" ] && record_failure "without a fault: a start-up file ran inside the simulator"

e2e_finish "simulator_startup_faults_test: ok"
