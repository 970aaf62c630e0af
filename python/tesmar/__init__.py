"""Tesmar's engine for notebooks and scripts: the nonlinear analysis of one time series.

Every command of ``tesmar-batch`` is a function of this module with the same name, its options
as keyword arguments (dashes become underscores) and the same defaults, clamping and messages::

    import tesmar
    x = tesmar.load("samples/henon_x.dat")      # numpy float32, read as the program reads it
    r = tesmar.rqa(x, dimension=3, delay=8, radius=5)
    r.fields          # {'name': value, ...}
    r.columns         # {'column name': numpy array, ...} (text columns: arrays of str)
    r.result_file()   # the bytes `tesmar-batch rqa ... -o` writes
    img = tesmar.plot(x, dimension=3, delay=8)   # (423, 423, 3) uint8 RGB, row 0 at the top

Every function also takes ``progress=callable(done, total)`` and ``threads=N``. A file or an
analysis the program refuses raises :class:`tesmar.Error`; its warnings go through
:mod:`warnings`. Ctrl+C stops a run within a fraction of a second.
"""

import os

# libgomp reads its wait policy once, when it is loaded: idle engine threads must not spin on
# the cores a notebook's other threads need.
os.environ.setdefault("OMP_WAIT_POLICY", "passive")

import inspect  # noqa: E402
import keyword  # noqa: E402
import re  # noqa: E402
import textwrap  # noqa: E402
import warnings  # noqa: E402

import numpy as np  # noqa: E402

from . import _tesmar  # noqa: E402

__version__ = _tesmar.version
__all__ = ["Error", "Result", "load", "load_with_rate"]


class Error(Exception):
    """A file or an analysis the program refused; the text is the program's message."""


class TesmarWarning(UserWarning):
    """A warning or a note of the program (the text is the program's message)."""


def _report(messages, refused):
    """Passes the program's messages on; the text of its errors when the run was refused."""
    errors = []
    for kind, text in messages:
        if kind == "error" and refused:
            errors.append(text)
        else:
            warnings.warn(text, TesmarWarning, stacklevel=3)
    return "\n".join(errors)


def _series(x):
    """x as a contiguous 1-D float32 array, not copied when it already is one."""
    if isinstance(x, (str, bytes)):
        raise ValueError("the series must be numbers, not text (tesmar.load reads a file)")
    try:
        a = np.asarray(x)
    except Exception as e:  # ragged lists and the like
        raise ValueError(f"the series is not an array of numbers: {e}") from None
    if a.dtype.kind == "c":
        raise ValueError("the series must be real numbers, not complex ones")
    if a.dtype.kind not in "biuf":
        raise ValueError(f"the series must be numbers, not {a.dtype}")
    if a.ndim != 1:
        raise ValueError(f"the series must be one-dimensional, not of shape {a.shape}")
    if a.size == 0:
        raise ValueError("the series is empty")
    _tesmar.check_length(a.size, "the series")  # before the values are converted or scanned
    with np.errstate(over="ignore"):  # a value beyond float32 becomes inf, refused below
        a = np.ascontiguousarray(a, dtype=np.float32)
    if not np.isfinite(a).all():
        k = int(np.flatnonzero(~np.isfinite(a))[0])
        raise ValueError(
            f"value {k} of the series is {a[k]} (as a 32-bit float); "
            "every value must be a finite number"
        )
    return a


def load(path, **options):
    """Reads the series in path as the program reads a file: numbers or alphanumeric text, a WAV
    file, or column A of a spreadsheet (.xls, .xlw, .xlsx, .ods). Keyword arguments choose what
    to read as the batch tool's options do (column, sheet, skip_rows, separator, decimal_comma,
    missing, channel, variable, signal, rate, max_points); with any of them, or for a .csv, .tsv,
    .npy, .mat, .edf, .bdf, .gdf or sound file other than .wav, the import path reads it.
    Returns a 1-D numpy float32 array (:func:`load_with_rate` gives the sampling rate too);
    warnings about the file go through :mod:`warnings`, a file the program refuses raises
    :class:`tesmar.Error`, an unknown keyword TypeError and a bad value ValueError."""
    values, _ = load_with_rate(path, **options)
    return values


def load_with_rate(path, **options):
    """As :func:`load`, returning (values, rate): rate is the samples per second the file (or
    the rate keyword) states, 0.0 when unknown."""
    specs = {_keyword(name): (name, value_name) for name, value_name, _ in _tesmar.import_options()}
    words = _words("load", specs, set(), options)
    values, messages, rate = _tesmar.load(os.fspath(path), words)
    refusal = _report(messages, values is None)
    if values is None:
        raise Error(refusal or f"No values could be read from {path}.")
    return values, rate


_NUMBER = re.compile(r"^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$")


def _value(text):
    """A field's text as a Python number where it is one."""
    try:
        return int(text)
    except ValueError:
        pass
    try:
        return float(text)
    except ValueError:
        return text


def _columns(text):
    """The columns of the last table of a result file: a header line of names followed by lines
    of values ("Epoch,Start,...", "pattern,count"), or lines of "name: value" pairs ("dim: 1
    delay: 1 ..."). A column of numbers is a numeric array, any other one an array of str."""
    lines = text.splitlines()
    for k in range(len(lines) - 1, -1, -1):
        names = lines[k].split(",")
        if len(names) < 2:
            continue
        rows = [r.split(",") for r in lines[k + 1 :] if r.strip()]
        if not rows or any(len(r) != len(names) for r in rows):
            continue
        cells = list(zip(*rows))
        numeric = [all(_NUMBER.match(c) for c in column) for column in cells]
        # The header names a column of numbers, where a row of a table with a text column
        # ("0-1-2,550") would only repeat its kind.
        if any(n and not _NUMBER.match(name) for n, name in zip(numeric, names)):
            return {
                name.strip(): _array(column) if n else np.array([c.strip() for c in column])
                for name, column, n in zip(names, cells, numeric)
            }
    pairs = [re.findall(r"(\w+): (\S+)", r) for r in lines if r.strip()]
    if len(pairs) > 1 and all(p and [n for n, _ in p] == [n for n, _ in pairs[0]] for p in pairs):
        cells = zip(*[[v for _, v in p] for p in pairs])
        return {n: _array(c) for (n, _), c in zip(pairs[0], cells)}
    return {}


_WHOLE = re.compile(r"^\s*[-+]?\d+\s*$")


def _array(cells):
    """A column written as whole numbers (epoch, time index, dimension) as integers, else floats."""
    if all(_WHOLE.match(c) for c in cells):
        return np.array([int(c) for c in cells], dtype=np.int64)
    return np.array([float(c) for c in cells], dtype=np.float64)


class Result:
    """The result of one command: ``fields`` (name to value, as the command prints them),
    ``columns`` (name to numpy array, one per column of a tabular result file: numbers, or str
    for a column of text such as permen's patterns) and
    ``result_file()`` (the bytes the command writes with -o)."""

    def __init__(self, command, fields, data):
        self.command = command
        self.fields = fields
        self._data = data
        self._columns = None

    def result_file(self):
        """The bytes ``tesmar-batch COMMAND ... -o FILE`` writes into FILE."""
        return self._data

    @property
    def columns(self):
        if self._columns is None:
            self._columns = _columns(self._data.decode("latin-1")) if self._data else {}
        return self._columns

    def to_pandas(self):
        """The columns as a pandas DataFrame (needs pandas)."""
        import pandas

        return pandas.DataFrame(self.columns)

    def __repr__(self):
        names = ", ".join(self.columns) or "none"
        return f"<tesmar.Result of {self.command}: fields {self.fields}, columns {names}>"


# Keywords of every function that are no options of a command.
_OWN = ("progress", "threads", "rate")


def _keyword(option):
    """--first-end is first_end; --from, a word of Python, is from_."""
    key = option.lstrip("-").replace("-", "_")
    return key + "_" if keyword.iskeyword(key) else key


def _words(command, specs, negatable, options, files=None, passes_on=False):
    """The option words of the keyword arguments given; negatable holds the --no-NAME options.
    An option that names a series file (FILE2) takes a path or an array; arrays go to files.
    A command that passes_on options to another takes any other keyword as that command's
    option, which the command itself then checks."""
    words = []
    for key, value in options.items():
        if value is None:
            continue
        spec = specs.get(key)
        if spec is None and passes_on:
            name = "--" + key.rstrip("_").replace("_", "-")
            if isinstance(value, (bool, np.bool_)):
                words.append(name if value else "--no-" + name[2:])
            else:
                words += [name, os.fspath(value) if isinstance(value, os.PathLike) else str(value)]
            continue
        if spec is None:
            valid = ", ".join(sorted(specs) + list(_OWN))
            raise TypeError(
                f"{command}() got an unexpected keyword argument '{key}'; valid ones are: {valid}"
            )
        name, value_name = spec
        if not value_name:  # a flag: --name, or --no-name for False where there is one
            if not isinstance(value, (bool, np.bool_)):
                raise TypeError(f"{command}(): {key} is True or False, not {value!r}")
            if value:
                words.append(name)
            elif "--no-" + name[2:] in negatable:
                words.append("--no-" + name[2:])
            continue
        if isinstance(value, (bool, np.bool_)):
            raise TypeError(f"{command}(): {key} takes {value_name}, not {value!r}")
        if isinstance(value, os.PathLike):
            value = os.fspath(value)
        if value_name.startswith("FILE") and files is not None and not isinstance(value, str):
            files[name] = _series(value)
            value = "-"
        words += [name, str(value)]
    return words


def _function(table):
    command = table["name"]
    # -o names the result file; in Python the result comes back instead, except for a command
    # whose products are files of their own (the frames of a movie), where it is `output`.
    specs = {}
    names = {name for name, _, _ in table["options"]}
    for name, value_name, _ in table["options"]:
        if name.startswith("--no-") and "--" + name[5:] in names:
            continue  # single_orbit=False says --no-single-orbit
        if name == "-o":
            if value_name == "DIR":
                specs["output"] = (name, value_name)
        else:
            specs[_keyword(name)] = (name, value_name)
    negatable = {name for name in names if name.startswith("--no-")}
    returns_image = command == "plot"
    returns_series = command == "surrogate"
    passes_on = table.get("passes_on", False)

    def run(series, *, progress=None, threads=None, rate=None, **options):
        files = {}
        words = _words(command, specs, negatable, options, files, passes_on)
        if threads is not None and (not isinstance(threads, int) or threads < 1):
            raise ValueError(f"threads must be a whole number of at least 1, not {threads!r}")
        if rate is not None and (
            isinstance(rate, (bool, np.bool_))
            or not isinstance(rate, (int, float, np.integer, np.floating))
            or not 0 < rate < float("inf")
        ):
            raise ValueError(f"rate must be a number of samples per second above 0, not {rate!r}")
        out = _tesmar.run(
            command, _series(series), words, progress, threads or 0, files, float(rate or 0)
        )
        if out["status"] == 2:
            raise ValueError(f"{command}(): {out['usage_error']}")
        refusal = _report(out["messages"], out["status"] != 0)
        if out["status"] != 0:
            raise Error(refusal or f"{command} was refused")
        if returns_image:
            return out["raster"]
        if out["series"] is not None:
            return out["series"]
        fields = {name: _value(value) for name, value in out["fields"]}
        return Result(command, fields, out["result_file"])

    run.__name__ = run.__qualname__ = command.replace("-", "_")
    run.__doc__ = _docstring(table, specs, returns_image, returns_series)
    params = [inspect.Parameter("series", inspect.Parameter.POSITIONAL_ONLY)]
    params += [
        inspect.Parameter(k, inspect.Parameter.KEYWORD_ONLY, default=None)
        for k in list(specs) + list(_OWN)
    ]
    run.__signature__ = inspect.Signature(params)
    return run


def _docstring(table, specs, returns_image, returns_series=False):
    keys = {name: key for key, (name, _) in specs.items()}
    names = {name for name, _, _ in table["options"]}
    lines = [table["summary"][:1].upper() + table["summary"][1:] + ".", ""]
    lines += textwrap.wrap(
        "series: any 1-D array-like of real numbers, stored as 32-bit floats; "
        "NaN, infinity, empty or 2-D input raise ValueError.", 90
    )
    lines += ["", "Keyword arguments (None or left out: the default in parentheses):"]
    for name, value_name, help_text in table["options"]:
        key = keys.get(name)
        if key is None:
            continue
        if not value_name:
            head = f"  {key}=True" + ("|False" if "--no-" + name[2:] in names else "")
        else:
            head = f"  {key}={value_name}"
        lines.append(f"{head:26}{help_text}")
    lines.append(f"{'  progress=callable':26}called with (done, total) as the run goes on")
    lines.append(f"{'  threads=N':26}the number of threads of this run (all cores)")
    lines.append(f"{'  rate=HZ':26}the series' samples per second, as load_with_rate gives it (none)")
    lines.append("")
    if returns_image:
        lines.append("Returns the raster as a (height, width, 3) uint8 RGB array, row 0 at the top.")
    elif returns_series:
        lines.append("Returns the surrogates as a (count, N) float32 array, surrogate k in row k - 1.")
    else:
        lines += textwrap.wrap(
            "Returns a tesmar.Result: .fields, .columns, .result_file(), .to_pandas(). "
            "A refused analysis raises tesmar.Error.", 90
        )
    if table.get("passes_on"):
        lines += [""] + textwrap.wrap(
            "Any other keyword is an option of the measured command, as in the shell.", 90
        )
    if table["details"]:
        lines += ["", "From the batch command's help:", ""] + table["details"].splitlines()
    return "\n".join(lines)


for _table in _tesmar.commands():
    _f = _function(_table)
    globals()[_f.__name__] = _f
    __all__.append(_f.__name__)
del _table, _f
