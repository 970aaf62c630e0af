#!/usr/bin/env bash
# Installs what is missing, builds in Release and opens Tesmar on a bundled sample series.
# ./run.sh FILE opens FILE instead. Without a display the plot is rendered headless to a BMP.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel
file="${1:-samples/lorenz_x.dat}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/tesmar "$file"
fi
out="${TMPDIR:-/tmp}/tesmar-plot.bmp"
build/cli/tesmar-batch plot --dimension 3 --delay 8 -o "$out" "$file"
echo "No display: the recurrence plot of $file is in $out"
