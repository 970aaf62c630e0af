#!/usr/bin/env bash
# The clang build of everything, with AddressSanitizer and UndefinedBehaviorSanitizer: builds
# the windows, the batch tool, the tests and the fuzz targets; runs the engine and batch-tool
# tests under the sanitizers, then each fuzz target for a bounded time on its corpus.
# Usage: tools/check-sanitizers.sh [FUZZ_SECONDS]   (60 by default; 0 skips the fuzzing)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-clang
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# MPI stays off here: mpirun's own allocations would drown the leak checker; the GCC build
# tests MPI. Coverage instrumentation for the fuzz targets costs the tests little.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESMAR_MPI=OFF -DTESMAR_BUILD_BENCH=OFF -DTESMAR_BUILD_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  >/dev/null
cmake --build "$build" --parallel
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 600 -L '^(engine|cli)$'
if [[ $seconds -gt 0 ]]; then
  FUZZ_BUILD=$build tools/fuzz.sh all "$seconds"
fi
