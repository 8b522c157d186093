#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the project does not follow
# .clang-format. `tools/check_format.sh --fix` formats them instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# A merge left half done shows in any tracked file, prose included.
if marks=$(git grep -n -I -E '^(<<<<<<< |>>>>>>> |=======$)' -- . ':!*.patch'); then
  echo "Merge conflict marks left in:" >&2
  echo "$marks" >&2
  exit 1
fi
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' '*.c')
if [ "${1:-}" = --fix ]; then
  clang-format-14 -i "${files[@]}"
  exit 0
fi
bad=$(clang-format-14 --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "Not formatted (run tools/check_format.sh --fix):" >&2
  echo "$bad" >&2
  exit 1
fi
