#!/bin/sh
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs one of them (or each in turn) on its corpus.
#   tools/fuzz.sh [TARGET] [SECONDS]     TARGET: text_reader, color_map (default: all)
# Corpora grow in fuzz/corpus/TARGET (not kept in git); they start from the seeds in samples/,
# data/maps and the test fixtures. Crashes land in build-fuzz/crashes/.
set -eu
cd "$(dirname "$0")/.."
target=${1:-all}
seconds=${2:-60}
build=build-fuzz
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESMAR_BUILD_GUI=OFF -DTESMAR_BUILD_TESTS=OFF -DTESMAR_BUILD_BENCH=OFF \
    -DTESMAR_BUILD_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
fi
targets=$target
[ "$target" = all ] && targets="text_reader color_map"
for t in $targets; do cmake --build "$build" --target "fuzz_$t"; done

seed() {  # seed TARGET DIR: the starting inputs of a corpus
  mkdir -p "$2"
  case $1 in
    text_reader)
      for f in samples/*.dat tests/cli/golden/*.dat; do [ -f "$f" ] && head -c 4096 "$f" >"$2/$(basename "$f")"; done
      printf '1.5 -2 3e2\n' >"$2/numbers"
      printf 'value\n1,2,3\nx' >"$2/alphanumeric" ;;
    color_map)
      for f in data/maps/*.map; do { printf '\377'; cat "$f"; } >"$2/$(basename "$f")"; done ;;
  esac
}

mkdir -p "$build/crashes"
for t in $targets; do
  corpus=fuzz/corpus/$t
  [ -d "$corpus" ] || seed "$t" "$corpus"
  echo "== fuzz_$t for $seconds s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" "$corpus"
done
