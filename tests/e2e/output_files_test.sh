#!/usr/bin/env bash
# The files the tools write, against targets that are not plain new files:
# vord-report's -o onto a link, a FIFO, devices, a mode-600 and a read-only
# file, with a link planted where the page's temporary file used to go;
# vord-batch's --netlist-dir holding a link and a FIFO, fed two inputs of
# the same name; and both onto a full disk (a small tmpfs in a mount
# namespace of the test's own, else a file size limit).
set -u
build=$(cd "$1" && pwd)
report="$build/vord-report"
batch="$build/vord-batch"

scratch=$(mktemp -d)
cleanup() {
  chmod -R u+w "$scratch" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
cd "$scratch" || exit 1

status=0
fail() { echo "FAIL: $*" >&2; status=1; }

answers=N,12,60,0.1,1000,5
# expect WHAT EXPECTED-STATUS ACTUAL-STATUS [EXPECTED-STANDARD-ERROR]
expect() {
  [ "$3" -eq "$2" ] || fail "$1: exit status $3, expected $2"
  if [ $# -ge 4 ] && [ "$(cat err)" != "$4" ]; then
    fail "$1: standard error '$(cat err)', expected '$4'"
  fi
}
is_page() { head -c 15 "$1" | grep -q '^<!DOCTYPE html>'; }
# No temporary file left anywhere in the scratch folder.
no_leftovers() {
  local left
  left=$(find . -name '.*' -type f -o -name '*.tmp-*' ! -type l | head -5)
  [ -z "$left" ] || fail "$1: left behind: $left"
}

# --- vord-report -o ---------------------------------------------------------

echo precious >victim
ln -s victim link
"$report" "$answers" -o link 2>err
expect "-o onto a link" 1 $? "vord-report: cannot write link: it is a symbolic link; name the file it points to"
[ "$(readlink link)" = victim ] || fail "-o onto a link: the link was replaced"
[ "$(cat victim)" = precious ] || fail "-o onto a link: the file it names was written"

mkfifo pipe
timeout 120 cat pipe >from_pipe &
reader=$!
timeout 120 "$report" "$answers" -o pipe 2>err
expect "-o onto a FIFO" 0 $? ""
# A reader still waiting for a writer is let go (nothing reaches it).
if kill -0 "$reader" 2>/dev/null; then timeout 5 sh -c ': >pipe'; fi
wait "$reader"
[ -p pipe ] || fail "-o onto a FIFO: it is no FIFO any more"
is_page from_pipe || fail "-o onto a FIFO: the reader did not get the page"

"$report" "$answers" -o /dev/null 2>err
expect "-o /dev/null" 0 $? ""
[ -c /dev/null ] || fail "-o /dev/null: no longer a device"
"$report" "$answers" -o /dev/full 2>err
expect "-o /dev/full" 1 $? "vord-report: cannot write /dev/full: No space left on device"
[ -c /dev/full ] || fail "-o /dev/full: no longer a device"

"$report" "$answers" -o - >to_standard_output 2>err
expect "-o -" 0 $? ""
is_page to_standard_output || fail "-o -: the page is not on standard output"
[ ! -e ./- ] || fail "-o -: a file named - was written"

echo old >private
chmod 600 private
"$report" "$answers" -o private 2>err
expect "-o onto a mode-600 file" 0 $? ""
[ "$(stat -c %a private)" = 600 ] || fail "-o onto a mode-600 file: mode now $(stat -c %a private)"
is_page private || fail "-o onto a mode-600 file: no page in it"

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
    fail "a read-only file: the shell's > was not refused, so this proves nothing"
  "${as_user[@]}" "$report" "$answers" -o shared/readonly 2>err
  expect "-o onto a read-only file" 1 $? "vord-report: cannot write shared/readonly: Permission denied"
  [ "$(cat shared/readonly)" = old ] || fail "-o onto a read-only file: it was replaced"
  [ "$(stat -c %a shared/readonly)" = 444 ] || fail "-o onto a read-only file: its mode changed"
fi

# A link planted at the name the page's temporary file once had (the
# target's name and the process id): nothing is written through it. The
# temporary file's name is random now, and made with O_EXCL|O_NOFOLLOW.
echo precious >victim2
sh -c 'ln -s victim2 planted.html.tmp-$$ && exec "$0" "$1" -o planted.html' \
  "$report" "$answers" 2>err
expect "a link planted at the temporary name" 0 $? ""
[ "$(cat victim2)" = precious ] || fail "a link planted at the temporary name was followed"
is_page planted.html || fail "a link planted at the temporary name: no page written"
no_leftovers "vord-report -o"

# --- vord-batch --netlist-dir ----------------------------------------------

mkdir x y
echo "N,12,60,0.1,1000,5" >x/a.txt
echo "N,12,60,0.1,2000,5" >y/a.txt
"$batch" --netlist-dir same x/a.txt y/a.txt >lines 2>err
expect "two inputs of the same name" 0 $? ""
grep -q '^RL out 0 1e+03$' same/1-a-1.cir || fail "two inputs of the same name: no netlist of the first"
grep -q '^RL out 0 2e+03$' same/2-a-1.cir || fail "two inputs of the same name: no netlist of the second"
[ "$(ls same | wc -l)" -eq 2 ] || fail "two inputs of the same name: $(ls same)"
"$batch" --simulate --jobs 2 --netlist-dir same_simulated x/a.txt y/a.txt >lines 2>err
expect "two inputs of the same name, simulated" 0 $? ""
[ "$(ls same_simulated)" = "$(printf '1-a-1.cir\n2-a-1.cir')" ] ||
  fail "two inputs of the same name, simulated: $(ls same_simulated)"

mkdir linked
echo precious >outside
ln -s ../outside linked/1.cir
"$batch" --netlist-dir linked x/a.txt >lines 2>err
expect "a link in the netlist folder" 4 $? "vord-batch: cannot write linked/1.cir: it is a symbolic link; left as it is"
[ "$(cat outside)" = precious ] || fail "a link in the netlist folder was followed"
[ -L linked/1.cir ] || fail "a link in the netlist folder was replaced"
[ "$(wc -l <lines)" -eq 1 ] || fail "a link in the netlist folder: the design's line is missing"

mkdir piped
mkfifo piped/1.cir
timeout 60 "$batch" --netlist-dir piped x/a.txt >lines 2>err
expect "a FIFO in the netlist folder" 4 $? "vord-batch: cannot write piped/1.cir: it is a FIFO, not a regular file; left as it is"
[ -p piped/1.cir ] || fail "a FIFO in the netlist folder was replaced"
no_leftovers "vord-batch --netlist-dir"

# --- a full disk ------------------------------------------------------------

for load in $(seq 1000 100 20900); do echo "N,12,60,0.1,$load,5"; done >many.txt
mkdir disk
# Runs inside the mount namespace, or with the size limit given as its first
# argument: fills the disk folder and leaves the tools' statuses, their
# messages and what is on the disk outside it for the checks below. A size
# limit is the tools' alone (standard error goes through a pipe), and they
# are told of it by EFBIG in place of SIGXFSZ.
cat >fill.sh <<EOF
trap '' XFSZ
limit=\${1:-unlimited}
cd "$scratch/disk" || exit 1
(ulimit -f "\$limit" && exec "$report" "$answers" -o page.html) 2>&1 >/dev/null |
  cat >"$scratch/page.err"
echo "\${PIPESTATUS[0]}" >"$scratch/page.status"
(ulimit -f "\$limit" && exec "$batch" --netlist-dir nets "$scratch/many.txt") 2>&1 >/dev/null |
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
  (cd disk && [ -z "$(ls -A)" ]) || fail "full disk: the mount showed outside its namespace"
else
  echo "no mount namespace here: a file size limit stands for the full disk" >&2
  bash fill.sh 0
  reason="File too large"
fi
[ "$(cat page.status)" -eq 1 ] || fail "full disk: vord-report's status $(cat page.status)"
[ "$(cat page.err)" = "vord-report: cannot write page.html: $reason" ] ||
  fail "full disk: vord-report said '$(cat page.err)'"
[ "$(cat nets.status)" -eq 4 ] || fail "full disk: vord-batch's status $(cat nets.status)"
[ -s nets.err ] || fail "full disk: vord-batch said nothing"
grep -v "^vord-batch: cannot write nets/[0-9]*\.cir: \(no temporary file in its folder: \)\?$reason\$" \
  nets.err | head -3 | while read -r line; do fail "full disk: vord-batch said '$line'"; done
! grep -q '^f 0 ' listing || fail "full disk: empty files left: $(grep '^f 0 ' listing | head -3)"
! grep -q 'page.html\|/\.' listing || fail "full disk: a partial file left: $(grep 'page.html\|/\.' listing)"
[ ! -s cut_short ] || fail "full disk: netlists cut short: $(head -3 cut_short)"

exit $status
