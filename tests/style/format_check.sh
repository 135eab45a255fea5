#!/usr/bin/env bash
# The C++ sources are laid out as the committed .clang-format says: lists each
# file that clang-format would change, and fails if there is one. Outside a git
# checkout (a source tarball) there is nothing to compare and it passes.
set -u
root=${1:?usage: format_check.sh SOURCE_DIR}
cd "$root" || exit 1
command -v clang-format >/dev/null || { echo "FAIL: clang-format is missing (scripts/setup.sh test)"; exit 1; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 0; }
bad=0
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file (clang-format -i $file)"
    bad=1
  fi
done < <(git ls-files -z -- '*.cpp' '*.h')
[[ $bad == 0 ]] && echo "format_check: ok"
exit $bad
