#!/usr/bin/env python3
"""Generate Tesmar's shipped data files: colour maps and sample series.

Run from anywhere (paths are resolved relative to the repository root):

    python3 tools/make_data.py

Writes
    data/maps/*.map      256-entry colour maps, one "R G B" line per entry,
                         entry 0 = colour of the smallest distances
    data/maps/README.md
    samples/*.dat        scalar time series, one value per line ("%.6f")
    samples/README.md

Everything is built from first principles with the standard library only and
is fully deterministic (fixed initial conditions, fixed random seed), so
re-running the script reproduces the files byte for byte.

The perceptual maps (viridis-, magma-, inferno- and plasma-like) are our own
construction: a handful of hand-picked anchor colours in the OkLCh colour
space (lightness, chroma, hue) are joined by monotone cubic interpolation,
with lightness rising strictly so the ramp reads as ordered. They resemble the
well-known maps of the same names in character but are not copies of any
published lookup table.
"""

import math
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAP_DIR = os.path.join(ROOT, "data", "maps")
SAMPLE_DIR = os.path.join(ROOT, "samples")

N_ENTRIES = 256


# ---------------------------------------------------------------------------
# Colour helpers
# ---------------------------------------------------------------------------

def clamp01(x):
    return 0.0 if x < 0.0 else 1.0 if x > 1.0 else x


def to_byte(x):
    """Map a channel value in [0, 1] to an integer 0..255."""
    return int(round(clamp01(x) * 255.0))


def smoothstep(x):
    x = clamp01(x)
    return x * x * (3.0 - 2.0 * x)


def srgb_encode(c):
    """Linear-light channel -> sRGB-encoded channel (both in [0, 1])."""
    if c <= 0.0031308:
        return 12.92 * c
    return 1.055 * c ** (1.0 / 2.4) - 0.055


def oklab_to_linear_srgb(L, a, b):
    """Oklab -> linear sRGB (Björn Ottosson's published matrices)."""
    l_ = L + 0.3963377774 * a + 0.2158037573 * b
    m_ = L - 0.1055613458 * a - 0.0638541728 * b
    s_ = L - 0.0894841775 * a - 1.2914855480 * b
    l, m, s = l_ ** 3, m_ ** 3, s_ ** 3
    return (
        +4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
        -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
        -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s,
    )


def oklch_to_srgb(L, C, h_deg):
    """OkLCh -> sRGB triple in [0, 1].

    Colours outside the sRGB gamut are brought in by reducing chroma at
    constant lightness and hue (bisection), which keeps the lightness ramp
    of a map intact instead of distorting it by per-channel clipping.
    """
    h = math.radians(h_deg)

    def lin(c):
        return oklab_to_linear_srgb(L, c * math.cos(h), c * math.sin(h))

    def in_gamut(rgb):
        return all(-1e-6 <= v <= 1.0 + 1e-6 for v in rgb)

    rgb = lin(C)
    if not in_gamut(rgb):
        lo, hi = 0.0, C
        for _ in range(40):
            mid = 0.5 * (lo + hi)
            if in_gamut(lin(mid)):
                lo = mid
            else:
                hi = mid
        rgb = lin(lo)
    return tuple(srgb_encode(clamp01(v)) for v in rgb)


def hsv_to_rgb(h_deg, s, v):
    """HSV (hue in degrees) -> RGB in [0, 1]."""
    h = (h_deg % 360.0) / 60.0
    i = int(math.floor(h)) % 6
    f = h - math.floor(h)
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


def pchip(xs, ys):
    """Monotone piecewise-cubic interpolant (Fritsch-Carlson).

    Used for the anchor-based maps because, unlike an ordinary cubic spline,
    it never overshoots between anchors: a channel that is monotone between
    anchors stays monotone, so lightness ramps stay strictly ordered.
    Returns a function of x.
    """
    n = len(xs)
    h = [xs[i + 1] - xs[i] for i in range(n - 1)]
    d = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    m = [0.0] * n
    m[0], m[-1] = d[0], d[-1]
    for i in range(1, n - 1):
        if d[i - 1] * d[i] <= 0.0:
            m[i] = 0.0
        else:
            w1 = 2 * h[i] + h[i - 1]
            w2 = h[i] + 2 * h[i - 1]
            m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i])
    # Endpoint slopes: keep the sign of the adjacent secant, limit magnitude.
    for k, j in ((0, 0), (n - 1, n - 2)):
        if m[k] * d[j] <= 0.0:
            m[k] = 0.0
        elif abs(m[k]) > 3 * abs(d[j]):
            m[k] = 3 * d[j]

    def f(x):
        if x <= xs[0]:
            return ys[0]
        if x >= xs[-1]:
            return ys[-1]
        i = 0
        while x > xs[i + 1]:
            i += 1
        t = (x - xs[i]) / h[i]
        t2, t3 = t * t, t * t * t
        return ((2 * t3 - 3 * t2 + 1) * ys[i]
                + (t3 - 2 * t2 + t) * h[i] * m[i]
                + (-2 * t3 + 3 * t2) * ys[i + 1]
                + (t3 - t2) * h[i] * m[i + 1])

    return f


def anchor_map(anchors):
    """Build a 256-entry map from (L, C, hue) anchors spaced evenly in t.

    Hue is unwrapped so successive anchors take the short way round (the
    anchors below are chosen so that is the intended direction).
    """
    n = len(anchors)
    ts = [i / (n - 1) for i in range(n)]
    Ls = [a[0] for a in anchors]
    Cs = [a[1] for a in anchors]
    hs = [anchors[0][2]]
    for a in anchors[1:]:
        dh = (a[2] - hs[-1] + 180.0) % 360.0 - 180.0
        hs.append(hs[-1] + dh)
    fL, fC, fh = pchip(ts, Ls), pchip(ts, Cs), pchip(ts, hs)
    out = []
    for k in range(N_ENTRIES):
        t = k / (N_ENTRIES - 1)
        out.append(oklch_to_srgb(fL(t), max(0.0, fC(t)), fh(t)))
    return out


# ---------------------------------------------------------------------------
# Colour maps (each returns 256 (r, g, b) float triples in [0, 1], entry 0
# being the colour for the smallest distances)
# ---------------------------------------------------------------------------

def map_spectrum():
    """Default map: a rainbow from deep violet through blue, cyan, green and
    yellow to red. An HSV hue sweep from 270 deg down to 0 deg whose pace is
    warped (monotone spline through hue knots) so the green band, which a
    linear sweep makes very wide, gets no more room than the other colours.
    Brightness is shaped too: the violet end starts dark so near-recurrences
    read as "deep", the glaring cyan/green stretch is toned down slightly and
    the red end is deepened a little."""
    hue_at = pchip([0.0, 0.15, 0.35, 0.55, 0.70, 0.85, 1.0],
                   [270.0, 232.0, 185.0, 125.0, 60.0, 30.0, 0.0])
    out = []
    for k in range(N_ENTRIES):
        t = k / (N_ENTRIES - 1)
        hue = hue_at(t)
        v = 0.50 + 0.50 * smoothstep(t / 0.22)            # dark violet -> full
        v *= 1.0 - 0.12 * math.exp(-((hue - 150.0) / 40.0) ** 2)  # cyan/green
        v *= 1.0 - 0.15 * smoothstep((t - 0.85) / 0.15)   # deepen the red end
        out.append(hsv_to_rgb(hue, 1.0, v))
    return out


def map_grey():
    """Linear greyscale, black (near) to white (far): line k is "k k k".
    Dark near-recurrences on a light background, the look of classic
    printed recurrence plots."""
    return [(k / 255.0,) * 3 for k in range(N_ENTRIES)]


def map_inverse_grey():
    """Greyscale reversed, white (near) to black (far): light
    near-recurrences on a dark background."""
    return [((255 - k) / 255.0,) * 3 for k in range(N_ENTRIES)]


def map_viridis():
    """Viridis-like: dark purple -> blue -> teal -> green -> yellow, with
    steadily rising lightness. Good default for perceptual uniformity and
    colour-vision deficiency."""
    return anchor_map([
        (0.27, 0.11, 305.0),
        (0.40, 0.10, 270.0),
        (0.52, 0.09, 225.0),
        (0.63, 0.11, 180.0),
        (0.75, 0.16, 145.0),
        (0.93, 0.18, 105.0),
    ])


def map_magma():
    """Magma-like: near black -> indigo -> magenta -> salmon -> pale cream.
    Dark end for near-recurrences, very light far end."""
    return anchor_map([
        (0.12, 0.03, 290.0),
        (0.30, 0.13, 300.0),
        (0.48, 0.17, 340.0),
        (0.66, 0.17, 15.0),
        (0.82, 0.12, 50.0),
        (0.97, 0.07, 95.0),
    ])


def map_inferno():
    """Inferno-like: near black -> deep purple -> crimson -> orange -> bright
    yellow. Like magma but hotter and ending in saturated yellow."""
    return anchor_map([
        (0.12, 0.03, 295.0),
        (0.30, 0.13, 310.0),
        (0.48, 0.18, 10.0),
        (0.66, 0.19, 40.0),
        (0.82, 0.17, 70.0),
        (0.96, 0.14, 105.0),
    ])


def map_plasma():
    """Plasma-like: indigo -> purple -> magenta -> orange -> yellow. Starts
    at a mid-dark blue rather than black, so the whole range is colourful."""
    return anchor_map([
        (0.36, 0.19, 275.0),
        (0.48, 0.24, 305.0),
        (0.59, 0.22, 345.0),
        (0.70, 0.18, 30.0),
        (0.81, 0.17, 65.0),
        (0.93, 0.18, 105.0),
    ])


def map_hot():
    """Classic black -> red -> yellow -> white heat ramp: red rises over the
    first 3/8, green over the next 3/8, blue over the last quarter."""
    out = []
    for k in range(N_ENTRIES):
        t = k / (N_ENTRIES - 1)
        r = clamp01(t / 0.375)
        g = clamp01((t - 0.375) / 0.375)
        b = clamp01((t - 0.75) / 0.25)
        out.append((r, g, b))
    return out


def map_cool_warm():
    """Diverging blue -> near white -> red, symmetric in lightness about the
    middle entry so equal steps either side look equally strong. Useful when
    the threshold sits mid-range and both sides matter. Each half runs from
    a saturated end colour to a neutral centre in OkLCh, with chroma kept
    high for longer than a straight blend would (avoids muddy midtones)."""
    L_end, L_mid = 0.50, 0.96
    blue = (0.16, 262.0)
    red = (0.19, 25.0)
    out = []
    for k in range(N_ENTRIES):
        t = k / (N_ENTRIES - 1)
        s = abs(2.0 * t - 1.0)               # 1 at the ends, 0 at the centre
        C_end, hue = blue if t < 0.5 else red
        L = L_mid + (L_end - L_mid) * s
        C = C_end * (1.0 - (1.0 - s) ** 1.6)
        out.append(oklch_to_srgb(L, C, hue))
    return out


def map_ocean():
    """Dark navy -> blue -> teal -> light cyan, a calm single-hue-family ramp
    with rising lightness."""
    return anchor_map([
        (0.22, 0.08, 265.0),
        (0.40, 0.12, 255.0),
        (0.58, 0.11, 230.0),
        (0.76, 0.10, 205.0),
        (0.95, 0.06, 195.0),
    ])


MAPS = [
    ("spectrum", map_spectrum, "default; rainbow, deep violet -> blue -> cyan -> green -> yellow -> red"),
    ("grey", map_grey, "black -> white, line k is `k k k`"),
    ("inverse_grey", map_inverse_grey, "white -> black"),
    ("viridis", map_viridis, "perceptual; dark purple -> blue -> teal -> green -> yellow"),
    ("magma", map_magma, "perceptual; black -> indigo -> magenta -> salmon -> cream"),
    ("inferno", map_inferno, "perceptual; black -> purple -> crimson -> orange -> yellow"),
    ("plasma", map_plasma, "perceptual; indigo -> magenta -> orange -> yellow"),
    ("hot", map_hot, "black -> red -> yellow -> white"),
    ("cool_warm", map_cool_warm, "diverging; blue -> near white -> red"),
    ("ocean", map_ocean, "dark navy -> blue -> teal -> light cyan"),
]


def write_map(name, entries):
    assert len(entries) == N_ENTRIES, name
    path = os.path.join(MAP_DIR, name + ".map")
    with open(path, "w", encoding="ascii", newline="\n") as fh:
        for r, g, b in entries:
            fh.write("%d %d %d\n" % (to_byte(r), to_byte(g), to_byte(b)))
    return path


# ---------------------------------------------------------------------------
# Sample series (each returns a list of floats)
# ---------------------------------------------------------------------------

def series_lorenz_x():
    """x component of the Lorenz system (sigma 10, rho 28, beta 8/3): the
    textbook continuous chaotic flow; its recurrence plot shows the typical
    short diagonal segments interrupted by lobe switches.
    Classical RK4, dt 0.01, from (1, 1, 1); the first 1000 steps are
    discarded as transient, then 5000 values are taken every 2nd step
    (sampling interval 0.02, about 35 samples per oscillation)."""
    sigma, rho, beta = 10.0, 28.0, 8.0 / 3.0
    dt = 0.01

    def f(x, y, z):
        return sigma * (y - x), x * (rho - z) - y, x * y - beta * z

    def rk4(s):
        x, y, z = s
        k1 = f(x, y, z)
        k2 = f(x + 0.5 * dt * k1[0], y + 0.5 * dt * k1[1], z + 0.5 * dt * k1[2])
        k3 = f(x + 0.5 * dt * k2[0], y + 0.5 * dt * k2[1], z + 0.5 * dt * k2[2])
        k4 = f(x + dt * k3[0], y + dt * k3[1], z + dt * k3[2])
        return tuple(s[i] + dt / 6.0 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i])
                     for i in range(3))

    s = (1.0, 1.0, 1.0)
    for _ in range(1000):
        s = rk4(s)
    out = []
    for _ in range(5000):
        out.append(s[0])
        s = rk4(rk4(s))
    return out


def series_henon_x():
    """x of the Henon map (a 1.4, b 0.3): the standard discrete 2-D chaotic
    map. x' = 1 - a x^2 + y, y' = b x, from (0.1, 0.1); 100 iterates
    discarded, 3000 kept."""
    a, b = 1.4, 0.3
    x, y = 0.1, 0.1
    for _ in range(100):
        x, y = 1.0 - a * x * x + y, b * x
    out = []
    for _ in range(3000):
        out.append(x)
        x, y = 1.0 - a * x * x + y, b * x
    return out


def series_logistic():
    """Logistic map x' = r x (1 - x) with r 3.9 (chaotic regime, but with
    visible periodic windows/laminar phases), from x0 0.4; 100 iterates
    discarded, 2000 kept. Simplest 1-D chaotic test signal."""
    r = 3.9
    x = 0.4
    for _ in range(100):
        x = r * x * (1.0 - x)
    out = []
    for _ in range(2000):
        out.append(x)
        x = r * x * (1.0 - x)
    return out


def series_noisy_sine():
    """sin(2 pi t / 50) + Gaussian noise (sd 0.2), t = 0..3999: a periodic
    signal with noise, whose recurrence plot shows long diagonal lines at
    spacing 50 broken up by the noise. Noise from random.Random(42).gauss."""
    rng = random.Random(42)
    return [math.sin(2.0 * math.pi * t / 50.0) + rng.gauss(0.0, 0.2)
            for t in range(4000)]


SERIES = [
    ("lorenz_x", series_lorenz_x),
    ("henon_x", series_henon_x),
    ("logistic", series_logistic),
    ("noisy_sine", series_noisy_sine),
]


def write_series(name, values):
    assert 2000 <= len(values) <= 10000, name
    path = os.path.join(SAMPLE_DIR, name + ".dat")
    with open(path, "w", encoding="ascii", newline="\n") as fh:
        for v in values:
            assert math.isfinite(v), name
            text = "%.6f" % v
            if text == "-0.000000":      # avoid a signed zero in the output
                text = "0.000000"
            fh.write(text + "\n")
    return path


# ---------------------------------------------------------------------------
# READMEs
# ---------------------------------------------------------------------------

MAPS_README = """\
# Colour maps

Each `.map` file is plain text with exactly 256 lines (LF line ends). Line
k+1 holds entry k as three integers `R G B` in 0..255 separated by single
blanks. Entry 0 is the colour of the smallest distances (near-recurrences),
entry 255 the colour of the largest.

| File | Description |
|------|-------------|
{rows}

All maps are our own construction. viridis, magma, inferno, plasma and
ocean are built from a few hand-picked anchor colours in
the OkLCh colour space joined by monotone cubic interpolation, with steadily
rising lightness; they resemble the well-known maps of the same names but are
not copies of published tables.

Do not edit these files by hand. Regenerate them from the repository root
with:

    python3 tools/make_data.py
"""

SAMPLES_README = """\
# Sample series

Plain-text scalar time series, one value per line, printed with `%.6f`,
LF line ends, no header; one sound file and one workbook.

| File | Values | Content |
|------|--------|---------|
| `lorenz_x.dat` | {lorenz_x} | x of the Lorenz system (sigma 10, rho 28, beta 8/3), classical RK4 with dt 0.01 from (1, 1, 1); first 1000 steps discarded, then every 2nd step kept (sampling interval 0.02). |
| `henon_x.dat` | {henon_x} | x of the Henon map (a 1.4, b 0.3) from (0.1, 0.1); first 100 iterates discarded. |
| `logistic.dat` | {logistic} | Logistic map x' = r x (1 - x), r 3.9, from x0 0.4; first 100 iterates discarded. |
| `noisy_sine.dat` | {noisy_sine} | sin(2 pi t / 50) + Gaussian noise with sd 0.2 (Python `random.Random(42).gauss`), t = 0..3999. |
| `chirp_stereo.wav` | 4000 | 16-bit stereo PCM at 8 kHz, 0.5 s: a 440 Hz tone on the left, a 300 to 1200 Hz sweep on the right (the channel that is read). |
| `henon_x.xlsx` | 3000 | the values of `henon_x.dat` in column A of a workbook, to try the spreadsheet reader. |

The files are deterministic. Regenerate them from the repository root with:

    python3 tools/make_data.py
    tools/make_wave_sample.sh             # the WAV file, with sox
    /usr/bin/python3 tools/make_sheets.py # the workbook, with the test workbooks
"""


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as fh:
        fh.write(text)


def main():
    os.makedirs(MAP_DIR, exist_ok=True)
    os.makedirs(SAMPLE_DIR, exist_ok=True)

    for name, make, _ in MAPS:
        print("wrote", os.path.relpath(write_map(name, make()), ROOT))
    rows = "\n".join("| `%s.map` | %s |" % (name, desc) for name, _, desc in MAPS)
    write_text(os.path.join(MAP_DIR, "README.md"), MAPS_README.format(rows=rows))

    counts = {}
    for name, make in SERIES:
        values = make()
        counts[name] = len(values)
        print("wrote", os.path.relpath(write_series(name, values), ROOT),
              "(%d values)" % len(values))
    write_text(os.path.join(SAMPLE_DIR, "README.md"), SAMPLES_README.format(**counts))


if __name__ == "__main__":
    main()
