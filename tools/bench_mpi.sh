#!/usr/bin/env bash
# Times tesmar-batch rqa (1000 epochs of L = 2000, shift 100), cd (N = 50 000) and significance
# (16 IAAFT surrogates of 20 000 values) on 1 and 2 MPI
# processes of one thread each, and the fixed part (start, reading the file, one epoch), for
# docs/scaling.md.
# Usage: tools/bench_mpi.sh [BATCH] [REPEATS]   (BATCH defaults to build/cli/tesmar-batch)
set -euo pipefail
cd "$(dirname "$0")/.."
batch=$(realpath "${1:-build/cli/tesmar-batch}")
repeats=${2:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# 102 000 values of the logistic map: room for 1000 epochs of 2000 shifted by 100.
python3 -c "
x = 0.3
with open('$tmp/long.dat', 'w') as f:
    for _ in range(102000):
        x = 3.9 * x * (1 - x)
        f.write('%.6f\n' % x)
"
export OMP_NUM_THREADS=1
# On a shared machine other jobs take the cores; as root, the timed runs go before them.
prio=()
[[ $(id -u) -eq 0 ]] && prio=(nice -n -10)
# One node: the processes talk through shared memory (ob1 over vader); without this, Open MPI
# first probes for network transports, which costs each run about 0.2 s of start-up.
mpirun="mpirun -q --allow-run-as-root --mca pml ob1 -x OMP_NUM_THREADS=1"
rqa="rqa --first-end 2000 --shift 100 --line 2"
run() {  # LABEL COMMAND...: the best wall time of the repeats, and the CPU time of that run
  local label=$1; shift
  local best=""
  for _ in $(seq "$repeats"); do
    "${prio[@]}" /usr/bin/time -f "%e %U" -o "$tmp/t" "$@" >/dev/null
    read -r wall cpu <"$tmp/t"
    if [[ -z $best ]] || awk "BEGIN{exit !($wall < ${best%% *})}"; then best="$wall $cpu"; fi
  done
  printf '%-34s wall %6.2f s  cpu %6.2f s\n' "$label" ${best}
  echo "${best%% *}" >"$tmp/$label"
}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
run plain-1-epoch "$batch" $rqa --epochs 1 -o "$tmp/a.csv" "$tmp/long.dat"
run mpi1-1-epoch $mpirun -n 1 "$batch" $rqa --epochs 1 -o "$tmp/a.csv" "$tmp/long.dat"
run mpi2-1-epoch $mpirun -n 2 "$batch" $rqa --epochs 1 -o "$tmp/a.csv" "$tmp/long.dat"
run plain-1000-epochs "$batch" $rqa --epochs 1000 -o "$tmp/p.csv" "$tmp/long.dat"
run mpi1-1000-epochs $mpirun -n 1 "$batch" $rqa --epochs 1000 -o "$tmp/1.csv" "$tmp/long.dat"
run mpi2-1000-epochs $mpirun -n 2 "$batch" $rqa --epochs 1000 -o "$tmp/2.csv" "$tmp/long.dat"
cmp "$tmp/p.csv" "$tmp/1.csv" && cmp "$tmp/p.csv" "$tmp/2.csv" && echo "result files identical"
awk "BEGIN{printf \"rqa speed-up 2 vs 1 process: %.2f\n\", $(cat "$tmp/mpi1-1000-epochs") / $(cat "$tmp/mpi2-1000-epochs")}"
head -50000 "$tmp/long.dat" >"$tmp/cd.dat"
run cd-mpi1 $mpirun -n 1 "$batch" cd -o "$tmp/c1.csv" "$tmp/cd.dat"
run cd-mpi2 $mpirun -n 2 "$batch" cd -o "$tmp/c2.csv" "$tmp/cd.dat"
cmp "$tmp/c1.csv" "$tmp/c2.csv" && echo "cd result files identical"
awk "BEGIN{printf \"cd speed-up 2 vs 1 process: %.2f\n\", $(cat "$tmp/cd-mpi1") / $(cat "$tmp/cd-mpi2")}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# Surrogate tests: 16 IAAFT surrogates of 20 000 values, each measured by stats (nothing beside
# making the surrogates), on 1 and 2 processes; the goal is 2 processes >= 1.8 x 1.
head -20000 "$tmp/long.dat" >"$tmp/sig.dat"
sig="significance --measure stats:kurtosis --count 16"
run sig-mpi1 $mpirun -n 1 "$batch" $sig -o "$tmp/s1.csv" "$tmp/sig.dat"
run sig-mpi2 $mpirun -n 2 "$batch" $sig -o "$tmp/s2.csv" "$tmp/sig.dat"
cmp "$tmp/s1.csv" "$tmp/s2.csv" && echo "significance result files identical"
awk "BEGIN{printf \"significance speed-up 2 vs 1 process: %.2f\n\", $(cat "$tmp/sig-mpi1") / $(cat "$tmp/sig-mpi2")}"
