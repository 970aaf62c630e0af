#!/usr/bin/env bash
# Formats every C++ source of the tree with clang-format (.clang-format), or with --check only
# says which files differ and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.h.in')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
  echo "format: ok"
else
  clang-format -i "${files[@]}"
fi
