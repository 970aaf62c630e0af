#!/usr/bin/env bash
# Writes the golden outputs of tesmar-batch listed in tests/cli/golden/cases.txt.
# Usage: tools/make_golden.sh [BATCH]   (BATCH defaults to build/cli/tesmar-batch)
set -euo pipefail
cd "$(dirname "$0")/.."
batch=$(realpath "${1:-build/cli/tesmar-batch}")
golden=tests/cli/golden
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
grep -v '^#' "$golden/cases.txt" | while read -r name args; do
  [ -n "$name" ] || continue
  args=${args//@BMP@/$tmp/plot.bmp}
  args=${args//@DIR@/$tmp/frames}
  args=${args//@SAMPLES@/.}
  set +e
  (cd samples && "$batch" $args >"../$golden/$name.out" 2>"../$golden/$name.err")
  echo "$?" >"$golden/$name.status"
  set -e
  if [ -f "$tmp/plot.bmp" ]; then
    sha256sum "$tmp/plot.bmp" | cut -d' ' -f1 >"$golden/$name.bmp.sha256"
    rm "$tmp/plot.bmp"
  fi
  if [ -d "$tmp/frames" ]; then
    (cd "$tmp/frames" && for f in *; do echo "$f $(sha256sum "$f" | cut -d' ' -f1)"; done) \
      >"$golden/$name.frames.sha256"
    rm -rf "$tmp/frames"
  fi
  echo "$name: exit $(cat "$golden/$name.status")"
done
