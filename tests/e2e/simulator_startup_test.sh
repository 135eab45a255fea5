#!/usr/bin/env bash
# Nothing of the environment, the home folder or the working folder runs
# inside the simulator. For every way ngspice finds start-up commands (the
# working folder's .spiceinit and spice.rc, HOME's, the password entry's home,
# SPICE_USERINIT_DIR, USERPROFILE, SPICE_SCRIPTS' spinit, SPICE_LIB_DIR's
# scripts/spinit, NGSPICE_INPUT_DIR) a hostile file is planted that would
# leave a file behind ("shell touch") and heat the circuit ("option
# temp=150"), and the settings that change ngspice's output
# (SPICE_ASCIIRAWFILE, NGSPICE_MEAS_PRECISION) are set; vord-batch
# --simulate, --method sound and vord-report must give the same bytes as
# without them, and nothing may run. libngspice started plainly (the floor
# program) shows that the planted files do run where ngspice reads them.
# Last, a simulator whose thread cannot start says so at once.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
batch="$build/vord-batch"
report="$build/vord-report"
floor="$build/tests/vord_ngspice_floor"
shim="$build/tests/libvord_password_home.so"

request='N, 12, 60, 0.1, 1000, 5'
printf '%s\n' "$request" >"$scratch/design.txt"
"$batch" --netlist "$scratch/design.txt" | grep -v '^{' >"$scratch/design.cir"

# One hostile start-up script for `mode`, in `folder` under `name`.
plant() {
  local mode=$1 folder=$2 name=$3
  mkdir -p "$folder"
  printf 'shell touch %s/ran-%s\noption temp=150\n' "$scratch" "$mode" >"$folder/$name"
}

# Runs "$@" in the setting of `mode`: its environment and working folder.
in_mode() {
  local mode=$1
  shift
  local dir="$scratch/$mode"
  local work="$dir/work"
  mkdir -p "$work"
  local -a env=()
  case $mode in
    clean) ;;
    working) plant "$mode" "$work" .spiceinit ;;
    working_rc) plant "$mode" "$work" spice.rc ;;
    home)
      plant "$mode" "$dir/home" .spiceinit
      plant "$mode" "$dir/home" spice.rc
      env=(HOME="$dir/home") ;;
    password)
      plant "$mode" "$dir/pw" .spiceinit
      env=(LD_PRELOAD="$shim" VORD_TEST_PASSWORD_HOME="$dir/pw") ;;
    userinit)
      plant "$mode" "$dir/ui" .spiceinit
      env=(SPICE_USERINIT_DIR="$dir/ui") ;;
    userprofile)
      plant "$mode" "$dir/up" .spiceinit
      env=(USERPROFILE="$dir/up") ;;
    scripts)
      plant "$mode" "$dir/scripts" spinit
      env=(SPICE_SCRIPTS="$dir/scripts") ;;
    libdir)
      plant "$mode" "$dir/lib/scripts" spinit
      env=(SPICE_LIB_DIR="$dir/lib") ;;
    inputdir)
      plant "$mode" "$dir/input" spinit
      plant "$mode" "$dir/input" .spiceinit
      env=(NGSPICE_INPUT_DIR="$dir/input") ;;
    output) env=(SPICE_ASCIIRAWFILE=1 NGSPICE_MEAS_PRECISION=1) ;;
  esac
  (cd "$work" && env "${env[@]}" "$@")
}

modes="working working_rc home password userinit userprofile scripts libdir inputdir output"

# What each tool writes in a clean setting.
run_tools() {
  local mode=$1 out="$scratch/out-$1"
  mkdir -p "$out"
  in_mode "$mode" "$batch" --simulate --jobs 1 "$scratch/design.txt" >"$out/simulate.jsonl" 2>"$out/err1"
  in_mode "$mode" "$batch" --simulate --jobs 2 "$scratch/design.txt" >"$out/workers.jsonl" 2>"$out/err2"
  in_mode "$mode" "$batch" --method sound --jobs 1 "$scratch/design.txt" >"$out/sound.jsonl" 2>"$out/err3"
  in_mode "$mode" "$report" "$request" -o "$out/page.html" 2>"$out/err4"
}
run_tools clean
grep -q '"gain":25\.' "$scratch/out-clean/simulate.jsonl" || record_failure "the worked example's simulated gain"
for mode in $modes; do
  run_tools "$mode"
  for file in simulate.jsonl workers.jsonl sound.jsonl page.html; do
    cmp -s "$scratch/out-clean/$file" "$scratch/out-$mode/$file" ||
      record_failure "$mode: $file differs from the clean setting's"
  done
  for err in err1 err2 err3 err4; do
    [ -s "$scratch/out-$mode/$err" ] && record_failure "$mode: standard error: $(head -3 "$scratch/out-$mode/$err")"
  done
  [ -e "$scratch/ran-$mode" ] && record_failure "$mode: a start-up file ran inside the simulator"
  rm -f "$scratch/ran-$mode"
done

# The planted files are real: libngspice started plainly reads them, runs the
# shell command and simulates the heated circuit.
clean_gain=$(in_mode clean "$floor" <"$scratch/design.cir" | awk '/^design/ {print $6}')
for mode in working password scripts libdir; do
  gain=$(in_mode "$mode" "$floor" <"$scratch/design.cir" | awk '/^design/ {print $6}')
  [ -e "$scratch/ran-$mode" ] || record_failure "$mode: plain libngspice did not run the planted file"
  [ "$gain" != "$clean_gain" ] || record_failure "$mode: plain libngspice's gain $gain is not the heated one"
  rm -f "$scratch/ran-$mode"
done

# A simulator whose thread cannot start: the reason, at once. Threads are
# limited for a user of no other processes (root ignores the limit).
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$scratch"
  chmod 644 "$scratch/design.txt"
else
  as_user=()
fi
started=$(date +%s%N)
"${as_user[@]}" bash -c 'ulimit -u 3 && exec "$0" --simulate --jobs 1 "$1"' "$batch" \
  "$scratch/design.txt" >"$scratch/threads.jsonl" 2>/dev/null
took_ms=$((($(date +%s%N) - started) / 1000000))
if grep -q '"simulation":{"error"' "$scratch/threads.jsonl"; then
  grep -Eq "thread (could|did) not start" "$scratch/threads.jsonl" ||
    record_failure "no thread: $(grep -o '"simulation":{[^}]*' "$scratch/threads.jsonl")"
  [ "$took_ms" -lt 5000 ] || record_failure "no thread: the reason came after $took_ms ms"
fi

e2e_finish "simulator_startup_test: ok"
