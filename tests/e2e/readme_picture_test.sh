#!/usr/bin/env bash
# The README's picture of the window (docs/window-result.png) is the result
# screen the program shows today: the scripted host's picture of the worked
# example, pixel for pixel.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
render="$build/tests/vord_render_png"
picture="$here/../../docs/window-result.png"
[[ -x "$render" ]] || fail "no picture helper at $render"
[[ -f "$picture" ]] || fail "no picture at $picture"

"$render" "$scratch/result.png" '\nN\n12\n\n0.1\n\n5\n' || fail "cannot render the result screen"
difference=$(compare -metric AE "$picture" "$scratch/result.png" null: 2>&1)
[[ "$difference" == 0 ]] ||
  fail "docs/window-result.png differs from today's result screen in $difference pixels; make it again with: $render docs/window-result.png '\\nN\\n12\\n\\n0.1\\n\\n5\\n'"
echo "readme_picture_test: ok"
