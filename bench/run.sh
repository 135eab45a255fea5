#!/usr/bin/env bash
# Runs every benchmark against the build in ./build (or the folder given as the
# first argument) and prints one table of figures. Builds nothing: `make bench`
# builds first. The full Google Benchmark output is kept in
# <build>/bench/engine_bench.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

engine="$build/bench/vord_engine_bench"
if [ ! -x "$engine" ]; then
  echo "bench: $engine not found (is libbenchmark-dev installed? run 'make bench')" >&2
  exit 1
fi

# Every measurement adds "name<TAB>value<TAB>unit" lines to this file.
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT

# The engine: worked example against its table floor, and vord-batch's rate.
"$engine" --benchmark_color=false >"$build/bench/engine_bench.txt" 2>&1
grep -P '^[^\t]+\t[^\t]+\t[^\t]+$' "$build/bench/engine_bench.txt" >>"$figures"

printf '%-48s %14s  %s\n' "figure" "value" "unit"
printf '%-48s %14s  %s\n' "------" "-----" "----"
while IFS=$'\t' read -r name value unit; do
  printf '%-48s %14s  %s\n' "$name" "$value" "$unit"
done <"$figures"
