#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest; then checks the
# layers, and builds and tests the engine and the batch tool alone, without the windows.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
tools/format.sh --check
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel 2
tools/check-layers.sh build
cmake -S . -B build-nogui -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESMAR_BUILD_GUI=OFF \
  -DTESMAR_BUILD_BENCH=OFF
cmake --build build-nogui --parallel
ctest --test-dir build-nogui --output-on-failure --parallel 2
tools/check-layers.sh build-nogui
# clang with AddressSanitizer and UndefinedBehaviorSanitizer: everything builds, the engine and
# batch-tool tests pass under both, and the fuzz targets share seven minutes.
tools/check-sanitizers.sh 35
