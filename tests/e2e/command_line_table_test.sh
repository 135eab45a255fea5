#!/usr/bin/env bash
# Every program's command line, read the one way for all: a table of command
# lines, each with the status it ends with and the first line it writes
# (standard output for an answer, standard error for a refusal). Then -o -
# as standard output end to end, and a setting's value that is no setting
# named on standard error.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
work=$scratch
cd "$work" || record_failure "cannot enter $work"

# check STATUS STREAM FIRST_LINE PROGRAM ARGUMENT...: PROGRAM run with the
# arguments (standard input from $work/in, empty unless a case fills it)
# ends with STATUS and writes FIRST_LINE first on STREAM (out or err).
check() {
  local want_status=$1 stream=$2 first=$3 program=$4
  shift 4
  timeout 60 "$build/$program" "$@" <"$work/in" >"$work/out" 2>"$work/err"
  local got=$?
  local shown="$program $*"
  [[ $got == "$want_status" ]] || record_failure "$shown: status $got, not $want_status ($(head -1 "$work/err"))"
  local line
  line=$(head -1 "$work/$stream")
  [[ "$line" == "$first" ]] || record_failure "$shown: first line on std$stream is '$line', not '$first'"
}
: >"$work/in"

# vord-batch: both value forms, switches without values, the conflicts, "--".
check 0 out "Usage: vord-batch [OPTION]... [FILE]..." vord-batch --help
check 0 out "file,line,error,input,polarity,Q1,designCase,swamped,pnp,centringSteps,Vcc,fLow,Vin,RL,tol,IC,beta,VE,VB,R1calc,R2calc,Rth,REcalc,RCcalc,Zout,VCEQ,ICQ,ICQrC,re,Zbase,Zin,ib,ic,Vout,AV,fc,RCRL,RthBeta,C1calc,C2calc,C3calc,REqcalc,REScalc,REbcalc,R1,R2,RE,RC,REq,RES,REb,C1,C2,C3,panelRE" vord-batch --csv
check 0 out "" vord-batch --jobs 2 --thd-limit=5 --method sound
check 0 out "" vord-batch --method=sound --method classic --simulate
check 0 out "" vord-batch -- -
check 2 err "vord-batch: option '--csv' takes no value" vord-batch --csv=no
check 2 err "vord-batch: option '--simulate' takes no value" vord-batch --simulate=true
check 2 err "vord-batch: unknown option '--frob'" vord-batch --frob
check 2 err "vord-batch: unknown option '-h'" vord-batch -h
check 2 err "vord-batch: option '--jobs' needs a value" vord-batch --jobs
check 2 err "vord-batch: --jobs needs a whole number from 1 to 1024, not '0'" vord-batch --jobs=0
check 2 err "vord-batch: --netlist-dir needs a folder" vord-batch --netlist-dir=
check 2 err "vord-batch: unknown method 'fast' (classic or sound)" vord-batch --method fast
check 0 out "file,line,error,input,polarity,Q1,designCase,swamped,pnp,centringSteps,Vcc,fLow,Vin,RL,tol,IC,beta,VE,VB,R1calc,R2calc,Rth,REcalc,RCcalc,Zout,VCEQ,ICQ,ICQrC,re,Zbase,Zin,ib,ic,Vout,AV,fc,RCRL,RthBeta,C1calc,C2calc,C3calc,REqcalc,REScalc,REbcalc,R1,R2,RE,RC,REq,RES,REb,C1,C2,C3,panelRE,simVB,simVE,simVCEQ,simICQ,simGain,simZin,simFLow3dB,simFHigh3dB,simTHDpercent,simOutPeakPos,simOutPeakNeg,simVinFor1pctTHD,simVCEQmin,simVCEQmax,simICQmin,simICQmax,agreesWithPanel,meetsRequest,verdictReasons,simulationError" vord-batch --simulate --csv
check 2 err "vord-batch: --netlist without --netlist-dir writes into JSON Lines, not CSV" vord-batch --csv --netlist
check 0 out "" vord-batch --method sound --netlist
check 3 err "vord-batch: cannot open -x: No such file or directory" vord-batch -- -x

# vord-report.
check 0 out "Usage: vord-report [OPTION]... [ANSWERS]" vord-report --help
check 0 out "Usage: vord-report [OPTION]... [ANSWERS]" vord-report -h
check 2 err "vord-report: --sweep takes no value" vord-report --sweep=no
check 2 err "vord-report: --help takes no value" vord-report --help=yes
check 2 err "vord-report: unknown argument '--bogus'" vord-report --bogus
check 2 err "vord-report: unknown argument '--'" vord-report --
check 2 err "vord-report: -o needs a file name" vord-report -o
check 2 err "vord-report: --output needs a file name" vord-report --output=
check 2 err "vord-report: --method takes classic or sound" vord-report --method=best
check 2 err "vord-report: --thd-limit takes a percentage above 0, at most 100" vord-report --thd-limit 0
check 2 err "vord-report: one answer line only (quote it when it has blanks; --sweep reads many from standard input)" vord-report N,12,60,0.1,1000,5 N,15,60,0.1,1000,5
check 2 err "vord-report: --sweep reads its answer lines from standard input, not from an argument" vord-report --sweep N,12,60,0.1,1000,5
check 2 err "vord-report: no answer line given" vord-report

# vord and vord-window.
for program in vord vord-window; do
  check 0 out "Usage: $program [--help | --version]" "$program" --help
  check 2 err "$program: unknown argument '--'" "$program" --
  check 2 err "$program: unknown argument 'extra'" "$program" extra
  check 2 err "$program: option '--help' takes no value" "$program" --help=yes
  check 2 err "$program: one argument at most" "$program" --help --version
done

# -o - is standard output: the page comes out there, and no file named -
# is written. ANSWERS - is standard input.
check 0 out "<!DOCTYPE html>" vord-report N,12,60,0.1,1000,5 -o -
grep -q "</html>" "$work/out" || record_failure "-o -: no whole page on standard output"
echo "N,12,60,0.1,1000,5" >"$work/in"
check 0 out "<!DOCTYPE html>" vord-report --output=- -
: >"$work/in"
[[ ! -e "$work/-" ]] || record_failure "-o - wrote a file named -"

# A setting's value that is no setting is named first on standard error; the
# program then goes on as with the default (here: to find no display).
# run_with ENV... PROGRAM...: PROGRAM in the environment as changed by env.
run_with() { env "$@" <"$work/in" >"$work/out" 2>"$work/err"; }
run_with -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY= VORD_SCALE=smoth VORD_BELL=visual \
  timeout 10 "$build/vord-window"
got=$?
[[ $got == 1 ]] || record_failure "vord-window with VORD_SCALE=smoth and no display: status $got, not 1"
[[ $(sed -n 1p "$work/err") == "vord-window: VORD_SCALE=smoth is not a setting; VORD_SCALE is whole or smooth, and whole is taken" ]] ||
  record_failure "VORD_SCALE=smoth is not named first: $(cat "$work/err")"
grep -q "no display could be opened" "$work/err" || record_failure "vord-window went no further: $(cat "$work/err")"
[[ $(wc -l <"$work/err") == 2 ]] || record_failure "VORD_BELL=visual was named too: $(cat "$work/err")"
run_with -u DISPLAY -u WAYLAND_DISPLAY VORD_GRAPHICS=sixels timeout 10 "$build/vord"
got=$?
[[ $got == 1 ]] || record_failure "vord without a terminal: status $got, not 1"
grep -qx "vord: VORD_GRAPHICS=sixels is not a setting; VORD_GRAPHICS is auto, sixel, kitty, iterm or symbols, and auto is taken" "$work/err" ||
  record_failure "VORD_GRAPHICS=sixels is not named: $(cat "$work/err")"

e2e_finish "command_line_table_test: ok"
