#!/usr/bin/python3
"""Write the small spreadsheets the tests read, and the spreadsheet sample.

    /usr/bin/python3 tools/make_sheets.py              # test files and the sample
    /usr/bin/python3 tools/make_sheets.py --bench DIR  # the benchmark's .xls into DIR

Uses Debian's python3-xlwt (.xls), python3-openpyxl (.xlsx) and python3-odf (.ods); run it
with the system Python, which has them. Every file is written by the library a user's
spreadsheet program would stand in for, so the tests read real workbooks.

Writes into tests/engine/input/sheets/
    kinds.xls/.xlsx/.ods   the same sheet three times: column A from row 3 to row 12 with a
                           number, TRUE, FALSE, a date, a date and time, a time, an empty cell,
                           999999999, -3 and 7; text in B2 and a number in C12, so the used
                           range is 12 rows by 3 columns; a formatted but empty A20.
    text_row3.*            1, 2, "abc", 4 in column A ("header" in B1, so "abc" is not the
                           first shared string of the .xlsx).
    The .xlsx files keep their texts in a shared string table and their dates as ISO texts.
    big_row7.*             1..6, then 2000000000 in A7.
    offset_b3.*            numbers in B3:D6 and nothing in column A: a used range of 4 rows by
                           3 columns that leaves out column A.
    error_row2.xlsx        1, then the error value #DIV/0! in A2.
    formula_row2.xlsx      1, then the formula =1+1 with no stored result (openpyxl stores none).
    repeats.ods            2.5 in rows 1..3 as one repeated row, an empty row, 4 in row 5, then
                           a million empty rows as one repeated row.
    declared_huge.xlsx     big_row7.xlsx whose sheet part claims to unpack to 2 GB.
    declared_small.xlsx    big_row7.xlsx whose sheet part claims to unpack to 100 bytes.
    damaged.xls            kinds.xls with one record length changed from 8 to 111 (at byte
                           1933), which makes FreeXL 1.0.6 crash while it opens the file.
and samples/henon_x.xlsx, the column of samples/henon_x.dat.
"""

import datetime
import os
import re
import struct
import sys
import zipfile

import openpyxl
import xlwt
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "engine", "input", "sheets")

# Column A of kinds.*, from row 3 (None: an empty cell).
KINDS = [
    1.5,
    True,
    False,
    datetime.date(2024, 1, 5),
    datetime.datetime(2024, 1, 5, 12, 0, 0),
    datetime.time(6, 0, 0),
    None,
    999999999,
    -3,
    7,
]


def write_xls(path, column_a, extra=(), blank_a=None):
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Series")
    date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    stamp = xlwt.easyxf(num_format_str="YYYY-MM-DD hh:mm:ss")
    clock = xlwt.easyxf(num_format_str="hh:mm:ss")
    for row, value in column_a:
        if value is None:
            continue
        if isinstance(value, datetime.datetime):
            ws.write(row - 1, 0, value, stamp)
        elif isinstance(value, datetime.date):
            ws.write(row - 1, 0, value, date)
        elif isinstance(value, datetime.time):
            ws.write(row - 1, 0, value, clock)
        else:
            ws.write(row - 1, 0, value)
    for row, col, value in extra:
        ws.write(row - 1, col - 1, value)
    if blank_a:
        ws.write(blank_a - 1, 0, None, xlwt.easyxf("font: bold on"))
    wb.add_sheet("Second").write(0, 0, 123)
    wb.save(path)


def write_xlsx(path, column_a, extra=(), blank_a=None, iso_dates=False):
    wb = openpyxl.Workbook()
    wb.iso_dates = iso_dates
    ws = wb.active
    ws.title = "Series"
    for row, col, value in extra:
        ws.cell(row=row, column=col, value=value)
    for row, value in column_a:
        if value is not None:
            ws.cell(row=row, column=1, value=value)
    if blank_a:
        ws.cell(row=blank_a, column=1).font = openpyxl.styles.Font(bold=True)
    wb.create_sheet("Second")["A1"] = 123
    wb.save(path)


def ods_cell(value):
    if value is None:
        return TableCell()
    if isinstance(value, bool):
        return TableCell(valuetype="boolean", booleanvalue="true" if value else "false")
    if isinstance(value, datetime.datetime):
        return TableCell(valuetype="date", datevalue=value.isoformat())
    if isinstance(value, datetime.date):
        return TableCell(valuetype="date", datevalue=value.isoformat())
    if isinstance(value, datetime.time):
        return TableCell(valuetype="time", timevalue=value.strftime("PT%HH%MM%SS"))
    if isinstance(value, str):
        cell = TableCell(valuetype="string")
        cell.addElement(P(text=value))
        return cell
    cell = TableCell(valuetype="float", value=repr(value))
    cell.addElement(P(text=str(value)))
    return cell


def write_ods(path, rows, trailing_empty=0):
    """rows: list of (repeat, [cell values]) from row 1."""
    doc = OpenDocumentSpreadsheet()
    table = Table(name="Series")
    for repeat, cells in rows:
        row = TableRow(numberrowsrepeated=repeat) if repeat > 1 else TableRow()
        for value in cells:
            row.addElement(ods_cell(value))
        table.addElement(row)
    if trailing_empty:
        row = TableRow(numberrowsrepeated=trailing_empty)
        row.addElement(TableCell(numbercolumnsrepeated=1024))
        table.addElement(row)
    doc.spreadsheet.addElement(table)
    second = Table(name="Second")
    row = TableRow()
    row.addElement(ods_cell(123))
    second.addElement(row)
    doc.spreadsheet.addElement(second)
    doc.save(path)


def ods_rows(column_a, extra=()):
    last = max([r for r, v in column_a if v is not None] + [r for r, _, _ in extra])
    rows = []
    for r in range(1, last + 1):
        cells = {1: dict(column_a).get(r)}
        for er, ec, ev in extra:
            if er == r:
                cells[ec] = ev
        width = max(c for c in cells if cells[c] is not None or c == 1)
        rows.append((1, [cells.get(c) for c in range(1, width + 1)]))
    return rows


def share_strings(path):
    """openpyxl writes text inline; Excel and LibreOffice put it in the shared string table.
    Rewrites the first sheet's inline texts as shared strings, in order of appearance."""
    sheet = "xl/worksheets/sheet1.xml"
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    texts = []

    def share(m):
        texts.append(m.group(2))
        return '<c r="%s" t="s"><v>%d</v></c>' % (m.group(1), len(texts) - 1)

    xml = parts[sheet].decode()
    xml = re.sub(r'<c r="([A-Z]+[0-9]+)" t="inlineStr"><is><t>([^<]*)</t></is></c>', share, xml)
    parts[sheet] = xml.encode()
    items = "".join("<si><t>%s</t></si>" % t for t in texts)
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    parts["xl/sharedStrings.xml"] = (
        '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>' % (main, len(texts), len(texts), items)
    ).encode()
    rels = "xl/_rels/workbook.xml.rels"
    rel = (
        '<Relationship Id="rIdShared" Target="sharedStrings.xml" Type="http://schemas.'
        'openxmlformats.org/officeDocument/2006/relationships/sharedStrings"/>'
    )
    parts[rels] = parts[rels].decode().replace("</Relationships>", rel + "</Relationships>").encode()
    types = "[Content_Types].xml"
    override = (
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-'
        'officedocument.spreadsheetml.sharedStrings+xml"/>'
    )
    parts[types] = parts[types].decode().replace("</Types>", override + "</Types>").encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def write_all(name, column_a, extra=(), blank_a=None):
    write_xls(os.path.join(OUT, name + ".xls"), column_a, extra, blank_a)
    # Dates as ISO texts in the .xlsx, the other way that format stores them.
    write_xlsx(os.path.join(OUT, name + ".xlsx"), column_a, extra, blank_a, iso_dates=True)
    share_strings(os.path.join(OUT, name + ".xlsx"))
    write_ods(os.path.join(OUT, name + ".ods"), ods_rows(column_a, extra), trailing_empty=1000)


def patch_declared_size(source, target, part, size):
    """Copies a zip, claiming another uncompressed size for one part (local and central)."""
    data = bytearray(open(source, "rb").read())
    name = part.encode()
    # (header signature, offset of the name's length, of the name, of the uncompressed size)
    for signature, length_at, name_at, size_at in ((b"PK\x03\x04", 26, 30, 22),
                                                   (b"PK\x01\x02", 28, 46, 24)):
        pos = data.find(signature)
        while pos >= 0:
            n = struct.unpack_from("<H", data, pos + length_at)[0]
            if data[pos + name_at : pos + name_at + n] == name:
                struct.pack_into("<I", data, pos + size_at, size)
            pos = data.find(signature, pos + 4)
    open(target, "wb").write(bytes(data))


def write_offset():
    write_all("offset_b3", [], extra=[(r, c, r * 10 + c) for r in range(3, 7) for c in (2, 3, 4)])


def write_tests():
    os.makedirs(OUT, exist_ok=True)
    write_all(
        "kinds",
        [(3 + k, v) for k, v in enumerate(KINDS)],
        extra=[(2, 2, "label"), (12, 3, 1)],
        blank_a=20,
    )
    write_all("text_row3", [(1, 1), (2, 2), (3, "abc"), (4, 4)], extra=[(1, 2, "header")])
    write_all("big_row7", [(k, k) for k in range(1, 7)] + [(7, 2000000000)])
    write_offset()
    write_xlsx(os.path.join(OUT, "error_row2.xlsx"), [(1, 1), (2, "#DIV/0!")])
    write_xlsx(os.path.join(OUT, "formula_row2.xlsx"), [(1, 1), (2, "=1+1")])
    write_ods(
        os.path.join(OUT, "repeats.ods"),
        [(3, [2.5]), (1, [None, "b"]), (1, [4])],
        trailing_empty=1048571,
    )
    kinds = bytearray(open(os.path.join(OUT, "kinds.xls"), "rb").read())
    assert kinds[1933] == 8
    kinds[1933] = 111
    open(os.path.join(OUT, "damaged.xls"), "wb").write(bytes(kinds))
    big = os.path.join(OUT, "big_row7.xlsx")
    sheet = "xl/worksheets/sheet1.xml"
    patch_declared_size(big, os.path.join(OUT, "declared_huge.xlsx"), sheet, 2000000000)
    patch_declared_size(big, os.path.join(OUT, "declared_small.xlsx"), sheet, 100)


def write_sample():
    values = [float(line) for line in open(os.path.join(ROOT, "samples", "henon_x.dat"))]
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "henon_x"
    for v in values:
        ws.append([v])
    wb.save(os.path.join(ROOT, "samples", "henon_x.xlsx"))


def write_bench(folder, rows=65536):
    """The .xls of bench/bench_sheet.cpp: column A of k * 0.001 - 7 (k = 1..rows); the zipped
    workbooks of the benchmark are written by the benchmark itself."""
    os.makedirs(folder, exist_ok=True)
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Series")
    for k in range(1, rows + 1):
        ws.write(k - 1, 0, k * 0.001 - 7)
    wb.save(os.path.join(folder, "rows_65536.xls"))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--bench":
        write_bench(sys.argv[2])
    else:
        write_tests()
        write_sample()
