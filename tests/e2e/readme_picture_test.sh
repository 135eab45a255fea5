#!/usr/bin/env bash
# The README's picture of the window (docs/window-result.png) is the result
# screen the program shows today: the scripted host's picture of the worked
# example, pixel for pixel.
set -u

build=${1:?usage: readme_picture_test.sh BUILD_DIR}
render="$build/tests/vord_render_png"
picture="$(dirname "$0")/../../docs/window-result.png"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[[ -x "$render" ]] || fail "no picture helper at $render"
[[ -f "$picture" ]] || fail "no picture at $picture"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$render" "$work/result.png" '\nN\n12\n\n0.1\n\n5\n' || fail "cannot render the result screen"
difference=$(compare -metric AE "$picture" "$work/result.png" null: 2>&1)
[[ "$difference" == 0 ]] ||
  fail "docs/window-result.png differs from today's result screen in $difference pixels; make it again with: $render docs/window-result.png '\\nN\\n12\\n\\n0.1\\n\\n5\\n'"
echo "readme_picture_test: ok"
