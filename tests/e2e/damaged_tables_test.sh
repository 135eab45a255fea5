#!/usr/bin/env bash
# The real program with each table damaged in each way: it exits 1 before the
# title screen with one line naming the file, and leaves the terminal as it
# found it.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/tmux.sh"

# A copy of the program beside its own copy of the tables.
cp "$build/vord" "$scratch/vord"
mkdir "$scratch/ZARNO"

reset_tables() {
  rm -rf "$scratch/ZARNO"
  cp -r "$build/ZARNO" "$scratch/ZARNO"
}

# damage FILE HOW
damage() {
  local file="$scratch/ZARNO/$1"
  case $2 in
    missing) rm -f "$file" ;;
    empty) : >"$file" ;;
    odd-size) printf 'xyz' >>"$file" ;;
    unsorted) # swap the first two records
      local len=8
      [ "$1" = CAPTRARY.DAT ] && len=12
      python3 - "$file" "$len" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, 'rb').read())
data[0:n], data[n:2*n] = data[n:2*n], data[0:n]
open(path, 'wb').write(data)
PY
      ;;
    nan) # record 2's value becomes a NaN
      local len=8
      [ "$1" = CAPTRARY.DAT ] && len=12
      printf '\x00\x00\x00\x00\x00\x00\xf8\x7f' | dd of="$file" bs=1 seek=$len conv=notrunc status=none ;;
    unreadable) chmod 000 "$file" ;;
    huge) truncate -s 1G "$file" ;; # sparse: refused by its size, never read
  esac
}

for table in CAPTRARY.DAT 1RESARY.DAT 5RESARY.DAT 10RESARY.DAT; do
  for how in missing empty odd-size unsorted nan unreadable huge; do
    # root reads a file whatever its mode bits say
    if [ "$how" = unreadable ] && [ "$(id -u)" -eq 0 ]; then continue; fi
    reset_tables
    damage "$table" "$how"
    tmux_start damaged 80 25 bash -c "'$scratch/vord' 2>'$scratch/stderr'"
    if ! tmux_wait_exit 10; then
      record_failure "$table $how: the program did not end"; tmux_stop; continue
    fi
    message=$(cat "$scratch/stderr")
    if [ "$EXIT_STATUS" != 1 ]; then
      record_failure "$table $how: exit status $EXIT_STATUS, expected 1"
    elif ! grep -qF "$table" <<<"$message" || ! grep -qF "$scratch/ZARNO" <<<"$message"; then
      record_failure "$table $how: message does not name the file and its path: $message"
    elif [ "$(wc -l <<<"$message")" -ne 1 ]; then
      record_failure "$table $how: expected one line, got: $message"
    elif tmux_screen | grep -q "Press <ENTER>"; then
      record_failure "$table $how: the title screen was shown"
    elif ! tmux_terminal_restored; then
      record_failure "$table $how: terminal not in its normal mode"
    fi
    tmux_stop
  done
done

# Running as root, the unreadable case is made with a folder in place of the file.
if [ "$(id -u)" -eq 0 ]; then
  reset_tables
  rm -f "$scratch/ZARNO/5RESARY.DAT"
  mkdir "$scratch/ZARNO/5RESARY.DAT"
  "$scratch/vord" </dev/null >/dev/null 2>"$scratch/stderr"
  code=$?
  if [ $code != 1 ] || ! grep -qF 5RESARY.DAT "$scratch/stderr"; then
    record_failure "a folder in place of 5RESARY.DAT: status $code, $(cat "$scratch/stderr")"
  fi
fi

e2e_finish "damaged tables: all cases exit 1 with their message"
