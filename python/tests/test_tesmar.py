"""The tesmar module against tesmar-batch: the same bytes, fields and messages."""

import os
import signal
import subprocess
import sys
import threading
import time
import warnings
from pathlib import Path

import numpy as np
import pytest

import tesmar

SOURCE = Path(os.environ.get("TESMAR_SOURCE", Path(__file__).resolve().parents[2]))
BATCH = os.environ.get("TESMAR_BATCH", str(SOURCE / "build/cli/tesmar-batch"))
SAMPLE = SOURCE / "samples/logistic.dat"

# Options per command, small enough to keep the run short; delay 150 and radius step 80 lie
# outside their ranges, so the clamping is compared too. A new command runs with its defaults.
CASES = {
    "stats": {},
    "rqa": {"dimension": 2, "delay": 150, "first_end": 400, "shift": 400, "radius": 5},
    "histogram": {"last": 600, "max_lag": 50, "radius_step": 80},
    "ste": {"last": 300, "max_dimension": 3, "max_delay": 5},
    "ami": {"max_lag": 40},
    "cd": {"max_dimension": 4, "delay": 1, "speed": 5},
    "fnn": {"max_dimension": 5, "delay": 1},
    "predict": {"predictor": "locally-linear", "neighbors": 6, "single_orbit": False},
    "denoise": {"dimension": 2, "delay": 1, "threads": 1},
    "recurrence": {"dimension": 2, "window": 500, "theiler": 2},
    # The measured command's own options pass on.
    "significance": {"measure": "fnn:percent_false", "count": 4, "max_dimension": 3, "speed": 5},
    "correlation-sum": {"max_dimension": 3, "radii": 10, "norm": "euclidean", "fit_to": 0.1},
    "space-time-separation": {"max_separation": 20},
}
# Commands whose product is a picture or a folder of them, or series, compared on their own.
PICTURES = {"plot", "movie", "surrogate"}


def batch(command, options, out):
    """tesmar-batch's result file and fields for the same keyword arguments."""
    words = [command]
    for key, value in options.items():
        if key == "threads":
            continue
        name = "--" + key.replace("_", "-")
        if value is False:
            words.append("--no-" + name[2:])
        elif value is True:
            words.append(name)
        else:
            words += [name, str(value)]
    done = subprocess.run(
        [BATCH, *words, "-o", str(out), str(SAMPLE)], capture_output=True, text=True, check=True
    )
    fields = dict(line.split(": ", 1) for line in done.stdout.splitlines())
    messages = [line.split(": ", 1)[1] for line in done.stderr.splitlines()]
    return out.read_bytes(), fields, messages


@pytest.fixture(scope="module")
def series():
    return tesmar.load(SAMPLE)


def test_every_command_is_a_function_with_its_help():
    help_text = subprocess.run([BATCH, "--help"], capture_output=True, text=True).stdout
    block = help_text.split("Commands:\n")[1].split("\n\n")[0]
    # A long name's summary is on a line of its own, indented under the others.
    names = [line.split()[0] for line in block.splitlines() if not line.startswith("   ")]
    for name in names:
        function = getattr(tesmar, name.replace("-", "_"))  # a dash cannot be in a name
        assert function.__name__ == name.replace("-", "_")
        assert "Keyword arguments" in function.__doc__


@pytest.mark.parametrize(
    "command", sorted({t["name"] for t in tesmar._tesmar.commands()} - PICTURES)
)
def test_command_matches_batch(command, series, tmp_path):
    options = CASES.get(command, {})
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        r = getattr(tesmar, command.replace("-", "_"))(series, **options)
    data, fields, messages = batch(command, options, tmp_path / "out")
    assert r.result_file() == data
    assert r.fields == {k: tesmar._value(v) for k, v in fields.items()}
    assert [" ".join(str(w.message).splitlines()) for w in caught] == messages


def test_an_option_naming_a_series_file_takes_an_array_or_a_path(series):
    other = SOURCE / "samples/henon_x.dat"
    by_path = tesmar.recurrence(series, cross=other, window=400)
    by_array = tesmar.recurrence(series, cross=tesmar.load(other).tolist(), window=400)
    assert by_array.result_file() == by_path.result_file()
    assert tesmar.recurrence(series, cross=series, window=400).result_file() != by_path.result_file()


def test_runs_on_several_threads_at_once_keep_their_own_results(series):
    from concurrent.futures import ThreadPoolExecutor

    calls = [(tesmar.rqa, CASES["rqa"]), (tesmar.fnn, CASES["fnn"]), (tesmar.stats, {})] * 3
    alone = [f(series, **o).result_file() for f, o in calls]
    with ThreadPoolExecutor(4) as pool:
        together = list(pool.map(lambda c: c[0](series, **c[1]).result_file(), calls))
    assert together == alone


def test_surrogates_are_the_batch_series(series, tmp_path):
    s = tesmar.surrogate(series, method="aaft", seed=3, count=4)
    assert s.dtype == np.float32 and s.shape == (4, len(series))
    # Surrogate k is the batch tool's series k of that seed, whatever the count.
    subprocess.run(
        [BATCH, "surrogate", "--method", "aaft", "--seed", "3", "--count", "4", "--output-dir",
         str(tmp_path), str(SAMPLE)], check=True,
    )
    for k in range(4):
        assert np.array_equal(s[k], tesmar.load(tmp_path / f"logistic.surrogate-000{k + 1}.dat"))
    assert np.array_equal(np.sort(s[2]), np.sort(series))
    assert np.array_equal(tesmar.surrogate(series, method="aaft", seed=3)[0], s[0])


def test_columns_read_the_table(series):
    r = tesmar.rqa(series, first_end=400, shift=400)
    assert list(r.columns)[:3] == ["Epoch", "Start", "Mean"]
    assert r.columns["Epoch"].tolist() == list(range(1, len(r.columns["Epoch"]) + 1))
    assert r.columns["Start"].dtype == np.int64
    ste = tesmar.ste(series, last=300, max_dimension=2, max_delay=3)
    assert list(ste.columns) == ["dim", "delay", "entropy"]
    assert ste.columns["delay"].tolist() == [1, 2, 3, 1, 2, 3]
    assert tesmar.stats(series).columns == {}
    # A text column (the ordinal patterns) comes as str beside the numbers of the others.
    permen = tesmar.permen(series, order=3)
    assert list(permen.columns) == ["pattern", "count"]
    assert permen.columns["pattern"].tolist()[0] == "0-1-2"
    assert permen.columns["count"].dtype == np.int64
    assert permen.columns["count"].sum() == len(series) - 2


def test_to_pandas(series):
    pandas = pytest.importorskip("pandas")
    frame = tesmar.fnn(series, max_dimension=4, delay=1).to_pandas()
    assert isinstance(frame, pandas.DataFrame)
    assert frame["Embedding Dimension"].tolist() == [1, 2, 3, 4]


def read_bmp(path):
    raw = Path(path).read_bytes()
    width, height = np.frombuffer(raw[18:26], "<i4")
    stride = (3 * width + 3) // 4 * 4
    rows = np.frombuffer(raw[54:], np.uint8).reshape(height, stride)[::-1, : 3 * width]
    return rows.reshape(height, width, 3)[:, :, ::-1]


@pytest.mark.parametrize("options", [{}, {"dimension": 3, "delay": 4, "map": "grey", "colors": 16}])
def test_plot_raster_is_the_bmp(series, tmp_path, options):
    image = tesmar.plot(series, **options)
    assert image.shape == (423, 423, 3) and image.dtype == np.uint8
    words = [w for k, v in options.items() for w in ("--" + k, str(v))]
    subprocess.run([BATCH, "plot", *words, "-o", str(tmp_path / "p.bmp"), str(SAMPLE)],
                   check=True, capture_output=True)
    assert np.array_equal(image, read_bmp(tmp_path / "p.bmp"))


def test_load_reads_as_the_program_and_warns(tmp_path):
    short = tmp_path / "short.dat"
    short.write_text("1.5 2.25\n-3\n")
    with pytest.warns(tesmar.TesmarWarning, match=r"Too few \(3\) data points"):
        values = tesmar.load(short)
    assert values.dtype == np.float32
    assert values.tolist() == [1.5, 2.25, -3.0]
    with pytest.raises(tesmar.Error, match="Couldn.t open file"):
        tesmar.load(tmp_path / "missing.dat")


def test_load_takes_the_import_options(tmp_path):
    table = tmp_path / "t.csv"
    table.write_text("t;v\n" + "".join(f"{k};{k % 7},5\n" for k in range(600)))
    values, rate = tesmar.load_with_rate(table, column="v", decimal_comma=True, rate=250,
                                         max_points=550)
    assert values.dtype == np.float32 and len(values) == 550
    assert values[:3].tolist() == [0.5, 1.5, 2.5] and rate == 250.0
    with pytest.raises(tesmar.Error, match="No column is named"):
        tesmar.load(table, column="w")
    with pytest.raises(ValueError, match="--missing"):
        tesmar.load(table, missing="maybe")
    with pytest.raises(TypeError, match="unexpected keyword argument 'colum'"):
        tesmar.load(table, colum="v")


def test_a_rate_gives_the_measures_per_second(series):
    # As the shell gives them for a file that states its rate.
    per_step = tesmar.lyapunov(series).fields
    per_second = tesmar.lyapunov(series, rate=250).fields
    assert "lyapunov_per_second" not in per_step
    assert per_second["lyapunov_per_second"] == pytest.approx(250 * per_step["lyapunov"], rel=1e-6)
    for bad in (0, -1.0, float("nan"), "250", True):
        with pytest.raises(ValueError, match="rate must be a number of samples per second"):
            tesmar.lyapunov(series, rate=bad)


def test_inputs_of_any_real_type_give_the_same_numbers(series):
    expected = tesmar.stats(series).fields
    for converted in (series.tolist(), series.astype(np.float64), series[::-1].copy()[::-1]):
        assert tesmar.stats(converted).fields == expected
    assert tesmar.stats(np.arange(600, dtype=np.int16)).fields["points"] == 600


@pytest.mark.parametrize(
    "bad, text",
    [
        ([1.0, float("nan"), 2.0], "value 1 .* nan"),
        ([1.0, float("inf")], "finite"),
        ([1.0, 1e300], "finite"),  # beyond float32
        ([], "empty"),
        ([[1.0, 2.0], [3.0, 4.0]], "one-dimensional"),
        ("1 2 3", "not text"),
        ([1 + 2j, 3], "complex"),
        (["a", "b"], "numbers"),
    ],
)
def test_refused_inputs(bad, text):
    with pytest.raises(ValueError, match=text):
        tesmar.stats(bad)


def test_a_series_longer_than_the_engines_count_is_refused_not_wrapped():
    # 2^32 + 600 values would be read as 600; zeros are not touched, so they take no memory.
    for length in (2**31, 2**32 + 600):
        with pytest.raises(ValueError, match=f"holds {length} values, more than the 2147483647"):
            tesmar.stats(np.zeros(length, dtype=np.float32))


def test_keywords_and_refusals(series):
    with pytest.raises(TypeError, match=r"'dimensoin'.*delay.*dimension"):
        tesmar.rqa(series, dimensoin=3)
    with pytest.raises(ValueError, match="option '--norm' takes euclidean|min|max, not 'l2'"):
        tesmar.rqa(series, norm="l2")
    with pytest.raises(tesmar.Error) as refused:
        tesmar.rqa(np.arange(20))
    assert str(refused.value) == (
        "The vectors of the last epoch reach past the end of the series (sample 21 of 20)."
        " Choose a smaller dimension or delay, or a shorter epoch."
    )
    assert "radius=R" in tesmar.rqa.__doc__ and "(1.5)" in tesmar.rqa.__doc__


def test_progress_comes_on_the_calling_thread(series):
    calls = []
    tesmar.cd(series, max_dimension=4, delay=1,
              progress=lambda done, total: calls.append((done, total, threading.get_ident())))
    assert calls[-1][:2] == (100, 100)
    assert [c[0] for c in calls] == sorted(c[0] for c in calls)
    assert {c[2] for c in calls} == {threading.get_ident()}


def test_an_exception_in_progress_stops_the_run(series):
    def stop(done, total):
        raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        tesmar.cd(series, max_dimension=8, delay=1, progress=stop)


CHILD = """
import sys, time, numpy as np, tesmar
x = np.sin(np.arange(200000) * 0.01).astype(np.float32)
started = []
def note(done, total):
    if not started:
        started.append(time.monotonic())
        print("started", flush=True)
try:
    tesmar.rqa(x, first_end=200000, shift=0, progress=note)
    print("finished")
except KeyboardInterrupt:
    print("interrupted", flush=True)
"""


def test_ctrl_c_cancels_a_long_run():
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline().strip() == "started"
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=30)
    finally:
        child.kill()  # a run that did not stop must not outlive the test
    assert out.strip() == "interrupted"
    assert time.monotonic() - sent < 1.0


def test_tour_notebook_runs(tmp_path):
    notebook = SOURCE / "examples/tour.ipynb"
    package = str(Path(tesmar.__file__).resolve().parents[1])
    env = dict(os.environ, TESMAR_SAMPLES=str(SOURCE / "samples"), PYTHONPATH=package)
    subprocess.run(
        [sys.executable, "-m", "nbconvert", "--to", "notebook", "--execute",
         "--ExecutePreprocessor.timeout=120", "--output-dir", str(tmp_path), str(notebook)],
        check=True, capture_output=True, env=env, cwd=tmp_path,
    )
    assert (tmp_path / "tour.ipynb").exists()
