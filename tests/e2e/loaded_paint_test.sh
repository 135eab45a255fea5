#!/usr/bin/env bash
# The result screen paints at once on a loaded machine: with as many busy
# processes as cores, the worked example typed into vord in a pseudo-terminal
# ten times; every time the result screen, question included, arrives with a
# handful of frames after the last answer and well within 5 s (a symbol frame
# for every drawing call took about 20 s). The benchmark (bench/paint_bench.py)
# measures the same runs against the 1 s goal.
set -u
build=${1:?usage: loaded_paint_test.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/../.." && pwd)
figures=$(python3 "$root/bench/paint_bench.py" "$build" 10 --verbose) || {
  echo "FAIL: the benchmark did not run" >&2
  exit 1
}
echo "$figures"
slowest=$(echo "$figures" | awk -F'\t' '/slowest/ { print $2 }')
frames=$(echo "$figures" | awk -F'\t' '/^frames after/ { print $2 }')
awk -v s="$slowest" 'BEGIN { exit !(s <= 5.0) }' || {
  echo "FAIL: the result screen took $slowest s after the last answer" >&2
  exit 1
}
[ "$frames" -le 10 ] || {
  echo "FAIL: $frames frames after the last answer" >&2
  exit 1
}
echo "loaded_paint_test: ok"
