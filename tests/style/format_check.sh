#!/usr/bin/env bash
# The C++ sources are laid out as the committed .clang-format says: lists each
# file that clang-format would change, and fails if there is one. Outside a git
# checkout (a source tarball) there is nothing to compare and it passes. The
# files are checked a batch at a time, VORD_JOBS batches at once (6 unless
# told).
set -u
root=${1:?usage: format_check.sh SOURCE_DIR}
cd "$root" || exit 1
command -v clang-format >/dev/null || { echo "FAIL: clang-format is missing (scripts/setup.sh test)"; exit 1; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 0; }
report=$(mktemp)
trap 'rm -f "$report"' EXIT
# clang-format --dry-run --Werror says "FILE:LINE:COLUMN: error: code should
# be clang-formatted" for each place it would change, and nothing else for a
# file it would leave as it is.
git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -n 24 -P "${VORD_JOBS:-6}" clang-format --dry-run --Werror 2>"$report" >/dev/null
checked=$?
bad=$(sed -nE 's/^(.*):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' "$report" |
  sort -u)
if [[ -n "$bad" ]]; then
  while IFS= read -r file; do
    echo "not formatted: $file (clang-format -i $file)"
  done <<<"$bad"
  exit 1
fi
if [[ $checked != 0 ]]; then
  # clang-format failed without naming a file to change: say what it said.
  cat "$report"
  echo "FAIL: clang-format could not check the sources"
  exit 1
fi
echo "format_check: ok"
