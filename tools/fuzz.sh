#!/bin/sh
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs one of them (or each in turn) on its corpus.
#   tools/fuzz.sh [TARGET] [SECONDS]
#   TARGET: text_reader, color_map, wave_reader, xlsx_reader, ods_reader, xls_reader, options,
#           delimited_reader, npy_reader, sound_reader, mat_reader, edf_reader
#           (default: all, one after the other)
#   SECONDS: for each target; by default 420 s shared among those run (35 s each of all twelve)
# Corpora grow in fuzz/corpus/TARGET (not kept in git); they start from the seeds in samples/,
# data/maps and the test fixtures. Crashes land in build-fuzz/crashes/. FUZZ_FLAGS adds
# libFuzzer options (for example -runs=N or -jobs=2).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)  # absolute paths: the options target works in a folder of its own
target=${1:-all}
seconds=${2:-}
build=$(realpath -m "${FUZZ_BUILD:-build-fuzz}")
all="text_reader color_map wave_reader xlsx_reader ods_reader xls_reader options
delimited_reader npy_reader sound_reader mat_reader edf_reader"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESMAR_BUILD_GUI=OFF -DTESMAR_BUILD_TESTS=OFF -DTESMAR_BUILD_BENCH=OFF -DTESMAR_MPI=OFF \
    -DTESMAR_BUILD_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
fi
targets=$target
[ "$target" = all ] && targets=$all
# The sanitizer job's fuzzing time stays 420 s however many targets there are.
[ -n "$seconds" ] || seconds=$((420 / $(echo $targets | wc -w)))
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
    wave_reader)
      head -c 2048 samples/chirp_stereo.wav >"$2/chirp_stereo.wav"
      python3 tools/fuzz_seeds.py wave "$2" ;;
    xlsx_reader)
      cp tests/engine/input/sheets/*.xlsx "$2/"
      python3 tools/fuzz_seeds.py xlsx "$2" ;;
    ods_reader)
      cp tests/engine/input/sheets/*.ods "$2/"
      python3 tools/fuzz_seeds.py ods "$2" ;;
    xls_reader)
      cp tests/engine/input/sheets/*.xls "$2/" ;;
    options)
      python3 tools/fuzz_seeds.py options "$2" ;;
    delimited_reader)
      printf '\000t,v\n1,2.5\n3,"4"\n' >"$2/header.csv"
      printf '\002a;b\n1,5;2\n' >"$2/decimal.csv"
      for f in samples/*.dat; do { printf '\000'; head -c 2048 "$f"; } >"$2/$(basename "$f")"; done ;;
    npy_reader)
      /usr/bin/python3 -c "
import numpy as np, io, sys
for name, a in [('f4', np.arange(5, dtype='<f4')), ('i2', np.arange(6, dtype='>i2').reshape(3, 2)),
                ('f8', np.asfortranarray(np.ones((2, 3))))]:
    b = io.BytesIO(); np.save(b, a); open(sys.argv[1] + '/' + name, 'wb').write(b'\\020' + b.getvalue())
" "$2" ;;
    sound_reader)
      for e in flac aiff au; do
        sox -n -r 800 -c 2 -b 16 "$2/s.$e" synth 0.05 sine 100 2>/dev/null || true
        [ -f "$2/s.$e" ] && { printf '\000'; cat "$2/s.$e"; } >"$2/$e" && rm "$2/s.$e"
      done ;;
    mat_reader)
      /usr/bin/python3 tools/fuzz_seeds.py mat "$2" ;;
    edf_reader)
      python3 tools/fuzz_seeds.py edf "$2"
      # BioSig's own converter writes the same recording as BDF and GDF.
      for f in BDF GDF; do
        tail -c +2 "$2/edf" >"$2/e.edf"
        save2gdf -f=$f "$2/e.edf" "$2/e.out" >/dev/null 2>&1 && { printf '\000'; cat "$2/e.out"; } >"$2/$f"
        rm -f "$2/e.edf" "$2/e.out"
      done ;;
  esac
}

dictionary() {  # the libFuzzer option naming TARGET's dictionary, if it has one
  case $1 in
    wave_reader) echo "-dict=$root/fuzz/wave_reader.dict" ;;
    xlsx_reader | ods_reader) echo "-dict=$root/fuzz/workbook.dict" ;;
    options) echo "-dict=$root/fuzz/options.dict" ;;
  esac
}

mkdir -p "$build/crashes"
for t in $targets; do
  corpus=$root/fuzz/corpus/$t
  [ -d "$corpus" ] || seed "$t" "$corpus"
  # Short inputs keep each run in the code under test; the options target's output is dropped.
  case $t in
    options) extra="-max_len=256 -close_fd_mask=3 -timeout=10" ;;
    # The reader gives FreeXL's child 60 s before it takes it for hung.
    xls_reader) extra="-max_len=16384 -timeout=70" ;;
    *) extra="-max_len=4096 -timeout=10" ;;
  esac
  echo "== fuzz_$t for $seconds s"
  # shellcheck disable=SC2046,SC2086
  # A smaller quarantine, shorter allocation stacks and no fill of new blocks make a run of the
  # readers several times faster; a finding is then reproduced with the defaults.
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16:malloc_context_size=5:max_malloc_fill_size=0} \
    LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp} UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
    $extra $(dictionary "$t") -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" \
    ${FUZZ_FLAGS:-} "$corpus"
done
