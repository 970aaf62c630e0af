#!/usr/bin/env python3
"""Seed inputs for the fuzz targets that cannot start from files of the project alone.

Usage: tools/fuzz_seeds.py wave|xlsx|ods|options|mat|edf DIR
(mat needs numpy, scipy and h5py: run it with /usr/bin/python3)
"""
import math
import os
import struct
import sys
import zipfile

PART = b"\n#part\n"


def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(tag, channels, bits, extensible_sub=None):
    block = channels * bits // 8
    body = struct.pack("<HHIIHH", tag, channels, 8000, 8000 * block, block, bits)
    if extensible_sub is not None:
        guid = struct.pack("<H", extensible_sub) + b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
        body += struct.pack("<HHI", 22, bits, 3) + guid
    return chunk(b"fmt ", body)


def wave(folder):
    wave = [math.sin(k / 5.0) for k in range(64)]
    pcm8 = bytes(int(128 + 100 * v) for v in wave)
    pcm16 = b"".join(struct.pack("<hh", int(1000 * v), int(-1000 * v)) for v in wave)
    pcm24 = b"".join(struct.pack("<i", int(100000 * v))[:3] * 3 for v in wave)
    pcm32 = b"".join(struct.pack("<i", int(1e8 * v)) for v in wave)
    flt = b"".join(struct.pack("<f", v) for v in wave)
    seeds = {
        "pcm8": riff(fmt(1, 1, 8), chunk(b"data", pcm8)),
        "pcm16_stereo": riff(fmt(1, 2, 16), chunk(b"LIST", b"INFOISFT\x04\x00\x00\x00abc\0"), chunk(b"data", pcm16)),
        "pcm24_3ch": riff(fmt(1, 3, 24), chunk(b"data", pcm24)),
        "pcm32": riff(fmt(1, 1, 32), chunk(b"data", pcm32)),
        "float": riff(fmt(3, 1, 32), chunk(b"fact", struct.pack("<I", 64)), chunk(b"data", flt)),
        "extensible_pcm16": riff(fmt(0xFFFE, 2, 16, 1), chunk(b"data", pcm16)),
        "extensible_float": riff(fmt(0xFFFE, 1, 32, 3), chunk(b"data", flt)),
        "odd_chunk": riff(fmt(1, 1, 8), chunk(b"JUNK", b"x"), chunk(b"data", pcm8[:7])),
        # cut off in the middle of a frame: the sizes promise more than the file holds
        "cut_data": riff(fmt(1, 2, 16), chunk(b"data", pcm16))[:-7],
        "pcm12": riff(fmt(1, 1, 12), chunk(b"data", pcm16)),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + ".wav"), "wb") as f:
            f.write(data)


def xlsx(folder):
    """Worksheet and shared strings of each fixture, as the parts of the target's input."""
    sheets = os.path.join(os.path.dirname(__file__), "..", "tests", "engine", "input", "sheets")
    for name in sorted(os.listdir(sheets)):
        if not name.endswith(".xlsx"):
            continue
        try:  # the damaged fixtures have no parts to take
            with zipfile.ZipFile(os.path.join(sheets, name)) as z:
                names = z.namelist()
                sheet = z.read("xl/worksheets/sheet1.xml")[:3000]
                strings = z.read("xl/sharedStrings.xml") if "xl/sharedStrings.xml" in names else b""
        except (zipfile.BadZipFile, KeyError):
            continue
        with open(os.path.join(folder, name + ".parts"), "wb") as f:
            f.write(sheet + PART + strings)


def ods(folder):
    sheets = os.path.join(os.path.dirname(__file__), "..", "tests", "engine", "input", "sheets")
    for name in sorted(os.listdir(sheets)):
        if name.endswith(".ods"):
            try:
                with zipfile.ZipFile(os.path.join(sheets, name)) as z:
                    content = z.read("content.xml")
            except (zipfile.BadZipFile, KeyError):
                continue
            with open(os.path.join(folder, name + ".content"), "wb") as f:
                f.write(content)


# The order of tesmar-batch --help: the first byte of an input picks the command by it.
COMMANDS = ["plot", "movie", "stats", "rqa", "histogram", "ste", "ami", "cd", "fnn", "predict",
            "denoise"]
LINES = {
    "plot": ["-o out.csv s.dat", "--dimension 3 --delay 2 --norm min -o out.csv s.dat",
             "--x-start 2147483647 --size 1000 -o out.csv s.dat", "--norm max -o out.csv s.dat"],
    "movie": ["--type delay --dimension 2 --size 300 -o outdir s.dat", "--type corridor --from 0 --to 1 --speed 20 -o outdir s.dat"],
    "stats": ["s.dat", "e.dat"],
    "rqa": ["--epochs 3 --first-end 200 --shift 100 s.dat", "--line 2 --rescaling max -o out.csv s.dat"],
    "histogram": ["--dimension 2 s.dat", "--rescaling absolute --max-lag 300 s.dat"],
    "ste": ["--last 500 --max-dimension 3 --max-delay 3 s.dat"],
    "ami": ["--max-lag 20 s.dat"],
    "cd": ["--max-dimension 4 s.dat"],
    "fnn": ["--max-dimension 4 --delay 2 s.dat"],
    "predict": ["--predictor locally-linear --neighbors 5 s.dat", "--predict-from 500 --predict-to 599 s.dat"],
    "denoise": ["--dimension 3 --neighbors 8 s.dat"],
}


def options(folder):
    for index, command in enumerate(COMMANDS):
        for k, line in enumerate(LINES[command]):
            with open(os.path.join(folder, "%s-%d" % (command, k)), "wb") as f:
                f.write(bytes([index]) + "\n".join(line.split()).encode())
    with open(os.path.join(folder, "help"), "wb") as f:
        f.write(bytes([len(COMMANDS)]) + b"--help")
    with open(os.path.join(folder, "many"), "wb") as f:
        f.write(bytes([3]) + b"s.dat\ne.dat\nmissing.dat\n--output-dir\noutdir")


def mat(folder):
    """MATLAB v4, v5 (plain and compressed) and v7.3 files, after the byte that picks options."""
    import io
    import numpy as np
    import scipy.io
    import h5py

    variables = {"x": np.arange(4.0), "m": np.ones((2, 3), dtype="int16"), "c": {"f": np.eye(2)}}
    for name, keywords in [("v5", {}), ("v5z", {"do_compression": True}),
                           ("v4", {"format": "4"})]:
        if name == "v4":
            variables = {"x": np.arange(4.0), "m": np.ones((2, 3))}
        b = io.BytesIO()
        scipy.io.savemat(b, variables, **keywords)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"\0" + b.getvalue())
    # v7.3: HDF5 behind a 512-byte block whose start is the MATLAB header.
    path = os.path.join(folder, "v73.h5")
    with h5py.File(path, "w", userblock_size=512, libver="earliest") as h:
        d = h.create_dataset("x", data=np.arange(4.0).reshape(1, 4))
        d.attrs["MATLAB_class"] = np.bytes_("double")
    data = bytearray(open(path, "rb").read())
    data[:128] = b"MATLAB 7.3 MAT-file".ljust(116) + bytes(8) + b"\x00\x02IM"
    os.remove(path)
    with open(os.path.join(folder, "v73"), "wb") as f:
        f.write(b"\0" + bytes(data))


def edf(folder):
    """An EDF recording of two signals at different rates, after the byte that picks options."""
    def field(text, width):
        return text.ljust(width)[:width]

    spr, records = [4, 2], 2
    h = (field("0", 8) + field("X", 80) + field("Y", 80) + "01.01.20" + "00.00.00" +
         field("768", 8) + field("", 44) + field(str(records), 8) + field("1", 8) + field("2", 4))
    h += field("EEG Fz", 16) + field("Resp", 16) + field("", 160) + field("uV", 8) * 2
    h += field("-1000", 8) * 2 + field("1000", 8) * 2 + field("-1000", 8) * 2 + field("1000", 8) * 2
    h += field("", 160) + field("4", 8) + field("2", 8) + field("", 64)
    data = b"".join(struct.pack("<h", k) for k in range(records * sum(spr)))
    with open(os.path.join(folder, "edf"), "wb") as f:
        f.write(b"\0" + h.encode() + data)


if __name__ == "__main__":
    kind, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    {"wave": wave, "xlsx": xlsx, "ods": ods, "options": options, "mat": mat, "edf": edf}[kind](folder)
