#!/usr/bin/env bash
# The result screen paints at once on a loaded machine: with as many busy
# processes as cores, the worked example typed into vord in a pseudo-terminal
# ten times; every time the result screen, question included, arrives with a
# handful of frames after the last answer and well within 5 s (a symbol frame
# for every drawing call took about 20 s). The benchmark (bench/paint_bench.py)
# measures the same runs against the 1 s goal.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
figures=$(python3 "$here/../../bench/paint_bench.py" "$build" 10 --verbose) ||
  fail "the benchmark did not run"
echo "$figures"
slowest=$(echo "$figures" | awk -F'\t' '/slowest/ { print $2 }')
frames=$(echo "$figures" | awk -F'\t' '/^frames after/ { print $2 }')
awk -v s="$slowest" 'BEGIN { exit !(s <= 5.0) }' ||
  fail "the result screen took $slowest s after the last answer"
[ "$frames" -le 10 ] || fail "$frames frames after the last answer"
echo "loaded_paint_test: ok"
