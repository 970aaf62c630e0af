#!/usr/bin/env bash
# Installs what is missing, builds in Release and shows a bundled sample series. Any arguments
# are passed on: ./run.sh my-series.dat opens that file instead.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel
file="${1:-samples/lorenz_x.dat}"
out="${TMPDIR:-/tmp}/tesmar-plot.bmp"
build/cli/tesmar-batch plot --dimension 3 --delay 8 -o "$out" "$file"
echo "The recurrence plot of $file is in $out"
