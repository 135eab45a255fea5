#!/usr/bin/env bash
# The number forms and text to number of the web build, under node, print
# exactly what the native build prints, for the same 100,000 singles and texts.
set -u
native=${1:?usage: number_forms_test.sh NATIVE_DUMP WEB_DUMP_JS NODE}
web=${2:?}
node=${3:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$native" 100000 >"$work/native.txt" || { echo "FAIL: the native dump failed" >&2; exit 1; }
"$node" --no-experimental-fetch "$web" 100000 >"$work/web.txt" ||
  { echo "FAIL: the web dump failed under node" >&2; exit 1; }
[[ $(wc -l <"$work/native.txt") == 200000 ]] || { echo "FAIL: the native dump is short" >&2; exit 1; }
if ! cmp -s "$work/native.txt" "$work/web.txt"; then
  echo "FAIL: the web build's number forms differ from the native build's:" >&2
  diff "$work/native.txt" "$work/web.txt" | head -20 >&2
  exit 1
fi
echo "number forms: 200000 lines alike"
