#!/usr/bin/env bash
# `make web` builds the web page and no test: its commands build only named
# targets, and what those targets need, in a web configuration of its own
# (the same preset), compiles no file of tests/. The page's tests are built
# by `make test`.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source_dir=$(cd "$here/../.." && pwd)

# The Makefile's commands for `make web`, not run.
commands=$(make --no-print-directory -n -C "$source_dir" web) || record_failure "make -n web: status $?"
mapfile -t builds < <(grep -E '^cmake --build' <<<"$commands")
[[ ${#builds[@]} -gt 0 ]] || record_failure "make web runs no cmake --build"
targets=()
for line in "${builds[@]}"; do
  [[ "$line" == *--target* ]] || record_failure "make web builds a whole tree: $line"
  read -r -a words <<<"${line#*--target}"
  targets+=("${words[@]}")
done
for target in "${targets[@]}"; do
  [[ "$target" == *test* ]] && record_failure "make web builds the test target $target"
done

# What the web page's target needs, from a fresh configuration.
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
if [[ -f "$toolchain" && -f "$build/generated/font_8x16.cpp" ]]; then
  if cmake --preset web -S "$source_dir" -B "$scratch/web" \
    -DVORD_NATIVE_BUILD_DIR="$build" >"$scratch/configure.log" 2>&1; then
    web_targets=$(grep -oE -- '--preset web --target [^ ]+( [^ ]+)*' <<<"$commands" | sed 's/.*--target //')
    # shellcheck disable=SC2086
    needed=$(ninja -C "$scratch/web" -t commands $web_targets 2>&1) || record_failure "ninja: $needed"
    [[ -n "$needed" ]] || record_failure "the web page's targets ($web_targets) need no command"
    grep -q 'vord.wasm\|-o vord.js\|vord\.js' <<<"$needed" || record_failure "the web page's targets do not link vord.js"
    if grep -q "$source_dir/tests/" <<<"$needed"; then
      record_failure "the web page's targets compile tests: $(grep -m1 -o "$source_dir/tests/[^ ]*" <<<"$needed")"
    fi
  else
    record_failure "cannot configure the web preset: $(tail -3 "$scratch/configure.log")"
  fi
else
  echo "make_web_test: no emscripten or no native font here; only the Makefile checked"
fi
e2e_finish "make_web_test: ok"
