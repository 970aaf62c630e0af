#!/usr/bin/python3
"""The cost of the Python layer, run by hand after a build:

    PYTHONPATH=build/python /usr/bin/python3 bench/python_layer.py [build]

1. RQA of one epoch of L = 10 000 values: tesmar.rqa in this process against the compute time of
   `tesmar-batch rqa` on the same values (its wall time less that of `stats` on the file, which
   is what starting the program and reading the file cost).
2. A second Python thread's speed (a counting loop) while one thread runs an analysis, against
   its speed alone; the same with the analysis in a tesmar-batch process shows what sharing the
   cores costs by itself.
"""

import os
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import numpy as np

import tesmar

BUILD = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
BATCH = str(BUILD / "cli/tesmar-batch")
L = 10_000
REPEATS = int(os.environ.get("REPEATS", "5"))


def best(run, repeats=REPEATS):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def series_file(folder):
    """A logistic-map series written as the samples are, so the batch tool reads the same floats."""
    x = np.empty(L + 100)
    x[0] = 0.4
    for k in range(1, len(x)):
        x[k] = 3.9 * x[k - 1] * (1 - x[k - 1])
    path = Path(folder) / "series.dat"
    path.write_text("".join(f"{v:.6f}\n" for v in x))
    return path


def layer_cost(path):
    x = tesmar.load(path)
    options = dict(dimension=3, delay=1, first_start=1, first_end=L, shift=0, radius=5)
    words = ["--dimension", "3", "--delay", "1", "--first-start", "1", "--first-end", str(L),
             "--shift", "0", "--radius", "5"]
    python = best(lambda: tesmar.rqa(x, **options))
    with tempfile.TemporaryDirectory() as out:
        whole = best(lambda: subprocess.run([BATCH, "rqa", *words, "-o", out + "/r.csv", str(path)],
                                            check=True, capture_output=True))
        fixed = best(lambda: subprocess.run([BATCH, "stats", "-o", out + "/s.txt", str(path)],
                                            check=True, capture_output=True))
    compute = whole - fixed
    print(f"RQA, one epoch of L = {L}: tesmar.rqa {python * 1e3:.1f} ms; tesmar-batch rqa "
          f"{whole * 1e3:.1f} ms of which start and read {fixed * 1e3:.1f} ms, compute "
          f"{compute * 1e3:.1f} ms; Python / batch compute = {python / compute:.3f}")


def counting_rate(seconds):
    n, end = 0, time.perf_counter() + seconds
    while time.perf_counter() < end:
        n += 1
    return n / seconds


def second_thread(path, threads):
    """The counting thread's speed while this process runs rqa, and, for comparison, while
    tesmar-batch runs it in another process: what the cores alone take from it, no GIL involved."""
    x = tesmar.load(path)
    options = dict(dimension=3, delay=1, first_end=L, shift=0, radius=5)
    words = ["--dimension", "3", "--delay", "1", "--first-end", str(L), "--shift", "0",
             "--radius", "5"]
    env = dict(os.environ, **({"OMP_NUM_THREADS": str(threads)} if threads else {}))
    runs = {
        "tesmar.rqa in a thread": lambda: tesmar.rqa(x, threads=threads or None, **options),
        "tesmar-batch rqa in a process": lambda: subprocess.run(
            [BATCH, "rqa", *words, "-o", os.devnull, str(path)], env=env, check=True,
            capture_output=True),
    }
    label = f"threads={threads}" if threads else "all cores"
    for name, analyse in runs.items():
        alone = counting_rate(2.0)
        done = threading.Event()

        def loop():
            while not done.is_set():
                analyse()

        worker = threading.Thread(target=loop)
        worker.start()
        time.sleep(0.2)
        during = counting_rate(2.0)
        done.set()
        worker.join()
        print(f"second Python thread while {name} ({label}): {during / alone:.0%} of its speed")


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as folder:
        path = series_file(folder)
        layer_cost(path)
        cores = os.cpu_count() or 1
        second_thread(path, max(cores - 1, 1))
        second_thread(path, 0)
