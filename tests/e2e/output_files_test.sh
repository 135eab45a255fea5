#!/usr/bin/env bash
# The files the tools write, against targets that are not plain new files:
# vord-report's -o onto a link, a FIFO, devices, a mode-600 and a read-only
# file, with a link planted where the page's temporary file used to go;
# vord-batch's --netlist-dir holding a link and a FIFO, fed two inputs of
# the same name; and both onto a full disk (a small tmpfs in a mount
# namespace of the test's own, else a file size limit).
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
report="$build/vord-report"
batch="$build/vord-batch"
cd "$scratch" || record_failure "cannot enter $scratch"

answers=N,12,60,0.1,1000,5
# expect WHAT EXPECTED-STATUS ACTUAL-STATUS [EXPECTED-STANDARD-ERROR]
expect() {
  [ "$3" -eq "$2" ] || record_failure "$1: exit status $3, expected $2"
  if [ $# -ge 4 ] && [ "$(cat err)" != "$4" ]; then
    record_failure "$1: standard error '$(cat err)', expected '$4'"
  fi
}
is_page() { head -c 15 "$1" | grep -q '^<!DOCTYPE html>'; }
# No temporary file left anywhere in the scratch folder.
no_leftovers() {
  local left
  left=$(find . -name '.*' -type f -o -name '*.tmp-*' ! -type l | head -5)
  [ -z "$left" ] || record_failure "$1: left behind: $left"
}

# --- vord-report -o ---------------------------------------------------------

echo precious >victim
ln -s victim link
"$report" "$answers" -o link 2>err
expect "-o onto a link" 1 $? "vord-report: cannot write link: it is a symbolic link; name the file it points to"
[ "$(readlink link)" = victim ] || record_failure "-o onto a link: the link was replaced"
[ "$(cat victim)" = precious ] || record_failure "-o onto a link: the file it names was written"

mkfifo pipe
timeout 120 cat pipe >from_pipe &
reader=$!
timeout 120 "$report" "$answers" -o pipe 2>err
expect "-o onto a FIFO" 0 $? ""
# A reader still waiting for a writer is let go (nothing reaches it).
if kill -0 "$reader" 2>/dev/null; then timeout 5 sh -c ': >pipe'; fi
wait "$reader"
[ -p pipe ] || record_failure "-o onto a FIFO: it is no FIFO any more"
is_page from_pipe || record_failure "-o onto a FIFO: the reader did not get the page"

# The system's own devices: a tool that replaced what it writes to (as one
# built before these checks did) would replace them for the whole machine,
# so root runs these as nobody, who cannot.
unprivileged=()
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null; then
    unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod o+x "$scratch"
  else
    echo "SKIP: devices, as root without setpriv" >&2
  fi
fi
if [ "$(id -u)" -ne 0 ] || [ ${#unprivileged[@]} -gt 0 ]; then
  "${unprivileged[@]}" "$report" "$answers" -o /dev/null 2>err
  expect "-o /dev/null" 0 $? ""
  [ -c /dev/null ] || record_failure "-o /dev/null: no longer a device"
  "${unprivileged[@]}" "$report" "$answers" -o /dev/full 2>err
  expect "-o /dev/full" 1 $? "vord-report: cannot write /dev/full: No space left on device"
  [ -c /dev/full ] || record_failure "-o /dev/full: no longer a device"
  if [ -c /dev/full ]; then
    "${unprivileged[@]}" "$report" "$answers" >/dev/full 2>err
    expect "standard output on /dev/full" 1 $? \
      "vord-report: cannot write standard output: No space left on device"
  fi
  # /dev/stdout is a link to the descriptor: written into, here a file > made.
  "${unprivileged[@]}" "$report" "$answers" -o /dev/stdout >via_dev_stdout 2>err
  expect "-o /dev/stdout" 0 $? ""
  is_page via_dev_stdout || record_failure "-o /dev/stdout: the page is not on standard output"
  [ -L /dev/stdout ] || record_failure "-o /dev/stdout: no longer a link"
fi

"$report" "$answers" -o - >to_standard_output 2>err
expect "-o -" 0 $? ""
is_page to_standard_output || record_failure "-o -: the page is not on standard output"
[ ! -e ./- ] || record_failure "-o -: a file named - was written"

echo old >private
chmod 600 private
"$report" "$answers" -o private 2>err
expect "-o onto a mode-600 file" 0 $? ""
[ "$(stat -c %a private)" = 600 ] || record_failure "-o onto a mode-600 file: mode now $(stat -c %a private)"
is_page private || record_failure "-o onto a mode-600 file: no page in it"

mkdir folder
"$report" "$answers" -o folder 2>err
expect "-o onto a folder" 1 $? "vord-report: cannot write folder: it is a folder"

# A read-only file of the user's own, in a folder of the user's own:
# refused as the shell's > refuses it (though the folder would let it be
# replaced). Root may write anything, so root runs this part as nobody.
mkdir shared
echo old >shared/readonly
chmod 444 shared/readonly
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null; then
    chown -R 65534:65534 shared
    chmod o+x "$scratch"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    echo "SKIP: a read-only file, as root without setpriv" >&2
  fi
fi
if [ "$(id -u)" -ne 0 ] || [ ${#as_user[@]} -gt 0 ]; then
  "${as_user[@]}" sh -c ': >shared/readonly' 2>/dev/null &&
    record_failure "a read-only file: the shell's > was not refused, so this proves nothing"
  "${as_user[@]}" "$report" "$answers" -o shared/readonly 2>err
  expect "-o onto a read-only file" 1 $? "vord-report: cannot write shared/readonly: Permission denied"
  [ "$(cat shared/readonly)" = old ] || record_failure "-o onto a read-only file: it was replaced"
  [ "$(stat -c %a shared/readonly)" = 444 ] || record_failure "-o onto a read-only file: its mode changed"
fi

# A link planted at the name the page's temporary file once had (the
# target's name and the process id): nothing is written through it. The
# temporary file's name is random now, and made with O_EXCL|O_NOFOLLOW.
echo precious >victim2
sh -c 'ln -s victim2 planted.html.tmp-$$ && exec "$0" "$1" -o planted.html' \
  "$report" "$answers" 2>err
expect "a link planted at the temporary name" 0 $? ""
[ "$(cat victim2)" = precious ] || record_failure "a link planted at the temporary name was followed"
is_page planted.html || record_failure "a link planted at the temporary name: no page written"
no_leftovers "vord-report -o"

# --- vord-batch --netlist-dir ----------------------------------------------

mkdir x y
echo "N,12,60,0.1,1000,5" >x/a.txt
echo "N,12,60,0.1,2000,5" >y/a.txt
"$batch" --netlist-dir same x/a.txt y/a.txt >lines 2>err
expect "two inputs of the same name" 0 $? ""
grep -q '^RL out 0 1e+03$' same/1-a-1.cir || record_failure "two inputs of the same name: no netlist of the first"
grep -q '^RL out 0 2e+03$' same/2-a-1.cir || record_failure "two inputs of the same name: no netlist of the second"
[ "$(ls same | wc -l)" -eq 2 ] || record_failure "two inputs of the same name: $(ls same)"
"$batch" --simulate --jobs 2 --netlist-dir same_simulated x/a.txt y/a.txt >lines 2>err
expect "two inputs of the same name, simulated" 0 $? ""
[ "$(ls same_simulated)" = "$(printf '1-a-1.cir\n2-a-1.cir')" ] ||
  record_failure "two inputs of the same name, simulated: $(ls same_simulated)"

mkdir linked
echo precious >outside
ln -s ../outside linked/1.cir
"$batch" --netlist-dir linked x/a.txt >lines 2>err
expect "a link in the netlist folder" 4 $? "vord-batch: cannot write linked/1.cir: it is a symbolic link; left as it is"
[ "$(cat outside)" = precious ] || record_failure "a link in the netlist folder was followed"
[ -L linked/1.cir ] || record_failure "a link in the netlist folder was replaced"
[ "$(wc -l <lines)" -eq 1 ] || record_failure "a link in the netlist folder: the design's line is missing"

mkdir piped
mkfifo piped/1.cir
timeout 60 "$batch" --netlist-dir piped x/a.txt >lines 2>err
expect "a FIFO in the netlist folder" 4 $? "vord-batch: cannot write piped/1.cir: it is a FIFO, not a regular file; left as it is"
[ -p piped/1.cir ] || record_failure "a FIFO in the netlist folder was replaced"
no_leftovers "vord-batch --netlist-dir"

# --- a full disk ------------------------------------------------------------

for load in $(seq 1000 100 20900); do echo "N,12,60,0.1,$load,5"; done >many.txt
mkdir disk
# Runs inside the mount namespace, or with the size limits (in KiB) given as
# its arguments, vord-report's and vord-batch's: fills the disk folder and
# leaves the tools' statuses, their messages and what is on the disk outside
# it for the checks below. A size limit is the tools' alone (standard error
# goes through a pipe), and they are told of it by EFBIG in place of SIGXFSZ.
# vord-report's is above what PLplot writes to its own temporary file, below
# a page.
cat >fill.sh <<EOF
trap '' XFSZ
page_limit=\${1:-unlimited}
net_limit=\${2:-unlimited}
cd "$scratch/disk" || exit 1
(ulimit -f "\$page_limit" && exec "$report" "$answers" -o page.html) 2>&1 >/dev/null |
  cat >"$scratch/page.err"
echo "\${PIPESTATUS[0]}" >"$scratch/page.status"
(ulimit -f "\$net_limit" && exec "$batch" --netlist-dir nets "$scratch/many.txt") 2>&1 >/dev/null |
  cat >"$scratch/nets.err"
echo "\${PIPESTATUS[0]}" >"$scratch/nets.status"
find . -mindepth 1 -printf '%y %s %p\n' >"$scratch/listing"
for netlist in nets/*.cir; do
  [ ! -e "\$netlist" ] || [ "\$(tail -n 1 "\$netlist")" = .end ] || echo "\$netlist"
done >"$scratch/cut_short"
exit 0
EOF
if unshare -rm sh -c "mount -t tmpfs -o size=32k tmpfs '$scratch/disk' && exec bash '$scratch/fill.sh'" \
  2>/dev/null; then
  reason="No space left on device"
  (cd disk && [ -z "$(ls -A)" ]) || record_failure "full disk: the mount showed outside its namespace"
else
  echo "no mount namespace here: a file size limit stands for the full disk" >&2
  bash fill.sh 64 0
  reason="File too large"
fi
[ "$(cat page.status)" -eq 1 ] || record_failure "full disk: vord-report's status $(cat page.status)"
[ "$(cat page.err)" = "vord-report: cannot write page.html: $reason" ] ||
  record_failure "full disk: vord-report said '$(cat page.err)'"
[ "$(cat nets.status)" -eq 4 ] || record_failure "full disk: vord-batch's status $(cat nets.status)"
[ -s nets.err ] || record_failure "full disk: vord-batch said nothing"
while read -r line; do
  record_failure "full disk: vord-batch said '$line'"
done < <(grep -v "^vord-batch: cannot write nets/[0-9]*\.cir: \(no temporary file in its folder: \)\?$reason\$" \
  nets.err | head -3)
! grep -q '^f 0 ' listing || record_failure "full disk: empty files left: $(grep '^f 0 ' listing | head -3)"
! grep -q 'page.html\|/\.' listing || record_failure "full disk: a partial file left: $(grep 'page.html\|/\.' listing)"
[ ! -s cut_short ] || record_failure "full disk: netlists cut short: $(head -3 cut_short)"

# PLplot lists its drivers in a temporary file of its own first; when it
# cannot write it, it gives up: said by vord-report, not by PLplot ending it.
(trap '' XFSZ && ulimit -f 0 && exec "$report" "$answers" -o nodrivers.html) 2>&1 >/dev/null |
  cat >err
expect "PLplot unable to write its own file" 1 "${PIPESTATUS[0]}" \
  "vord-report: PLplot has no svg device to draw the plots with (PLplot: No device drivers found - please check the environment variable PLPLOT_DRV_DIR)"
[ ! -e nodrivers.html ] || record_failure "PLplot unable to write its own file: a page was written"

e2e_finish "output_files_test: ok"
