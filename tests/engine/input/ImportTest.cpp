// The import path, against files made by the tools scientists make them with: Python's csv
// module, numpy, openpyxl/xlwt/odfpy, scipy, matio's own writer, sox, and a small EDF writer.

#include <gtest/gtest.h>
#include <matio.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>

#include "TempDir.h"
#include "engine/input/Import.h"

namespace tesmar {
namespace {

using input::ImportOptions;
using testing::TempDir;

// Keeps every message's text: the tests look for the line, column or name they must give.
struct Collecting : SilentPlatform {
  // Appends each text on its own line and drops the kind and the title, so a test can search every
  // message of an import with one find.
  void ShowMessage(MessageKind, const std::string& text, const std::string&) override {
    texts += text + "\n";
  }
  std::string texts;
};

// A v7.3 (HDF5) file as MATLAB writes it, through matio's own writer: h5py's files differ in
// details matio does not accept.
void WriteV73(const std::string& path, const char* name, double* data, std::size_t rows,
              std::size_t columns) {
  // MAT_FT_MAT73 makes matio write the HDF5-based layout; the assertion stops this helper if the
  // file cannot be created.
  mat_t* mat = Mat_CreateVer(path.c_str(), nullptr, MAT_FT_MAT73);
  ASSERT_NE(mat, nullptr);
  // data must be given column by column, as MATLAB stores matrices, so a 2 x 3 matrix takes six
  // doubles with the first column first.
  std::size_t dims[2] = {rows, columns};
  matvar_t* var = Mat_VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, data, 0);
  Mat_VarWrite(mat, var, MAT_COMPRESSION_NONE);
  Mat_VarFree(var);
  Mat_Close(mat);
}

// Runs a Python script (the system's, with numpy and the file libraries) in dir.
void Python(const TempDir& dir, const std::string& script) {
  // The script's output is thrown away; on a nonzero exit status the failed assertion prints the
  // whole script.
  const std::string file = dir.Write("make.py", script);
  const std::string command =
      "cd '" + dir.path().string() + "' && /usr/bin/python3 '" + file + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << script;
}

// Runs one command line, such as sox or save2gdf, in dir, with its output silenced and a nonzero
// status failing the assertion.
void Shell(const TempDir& dir, const std::string& line) {
  const std::string command = "cd '" + dir.path().string() + "' && " + line + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << line;
}

// Everything one import produced: the outcome, the loaded samples, the rate, the description of
// what was read and every message text.
struct Loaded {
  OpenOutcome outcome;
  std::vector<float> values;
  double rate = 0;
  std::string what, messages;
};

Loaded Import(const std::string& path, const ImportOptions& options = {}) {
  Collecting platform;
  Signal signal;
  Loaded r;
  r.outcome = ImportSignalFile(path, options, signal, platform, &r.what);
  // Signal indexes its samples from 1, so the copy starts one past values() and takes count() of
  // them; on any other outcome values stays empty.
  if (r.outcome == OpenOutcome::Loaded)
    r.values.assign(signal.values() + 1, signal.values() + 1 + signal.count());
  // The rate is read whatever the outcome, so after a refusal it is whatever the fresh Signal
  // held.
  r.rate = signal.rate();
  r.messages = platform.texts;
  return r;
}

// Options that pick one column; depending on the test, the text is a header name, a number or a
// letter.
ImportOptions Column(const std::string& c) {
  ImportOptions o;
  o.column = c;
  return o;
}

TEST(ImportPathTest, TakenByExtensionOrByAnyOption) {
  // Extensions are matched regardless of case, as a.CSV shows.
  EXPECT_TRUE(input::TakesImportPath("a.CSV", {}));
  EXPECT_TRUE(input::TakesImportPath("a.npy", {}));
  EXPECT_TRUE(input::TakesImportPath("a.flac", {}));
  EXPECT_TRUE(input::TakesImportPath("a.edf", {}));
  // The plain reader's own files stay with it unless an option is given.
  EXPECT_FALSE(input::TakesImportPath("a.dat", {}));
  EXPECT_FALSE(input::TakesImportPath("a.wav", {}));
  EXPECT_FALSE(input::TakesImportPath("a.xlsx", {}));
  // Any option that is set, a column here or maxPoints below, sends even those extensions down the
  // import path.
  EXPECT_TRUE(input::TakesImportPath("a.dat", Column("2")));
  ImportOptions cut;
  cut.maxPoints = 10;
  EXPECT_TRUE(input::TakesImportPath("a.wav", cut));
}

TEST(DelimitedImportTest, ReadsTheChosenColumnOfEachLayout) {
  TempDir dir;
  // A header written by Python's csv module, with a quoted comma in a text column.
  Python(dir, R"(
import csv
with open('py.csv', 'w', newline='') as f:
    w = csv.writer(f)
    w.writerow(['time', 'temp, C', 'site'])
    w.writerows([[0, 1.5, 'a,b'], [1, -2.25, 'c'], [2, 3e2, 'd']])
)");
  // Each case gives the file name, its text (empty for the file Python wrote), the options and the
  // samples expected. The column is found by a quoted header name holding a comma, by a name in
  // another case (TIME), by default as the first column, or by number in tab- and blank-separated
  // text, where CRLF line ends, an empty line and a # remark line are passed over.
  const struct {
    const char* name;
    std::string content;
    ImportOptions options;
    std::vector<float> expected;
  } cases[] = {
      {"py.csv", "", Column("temp, C"), {1.5f, -2.25f, 300.0f}},
      {"py.csv", "", Column("TIME"), {0, 1, 2}},
      {"py.csv", "", {}, {0, 1, 2}},
      {"semi.csv",
       "a;b\n1,5;2,5\n3,25;-4\n",
       [] {
         // Cells are separated by semicolons and use decimal commas, so 1,5;2,5 reads as 1.5 and
         // 2.5 once decimalComma is set, and column b gives 2.5 and -4.
         ImportOptions o = Column("b");
         o.decimalComma = true;
         return o;
       }(),
       {2.5f, -4.0f}},
      {"tabs.tsv", "1\t10\r\n2\t20\r\n\r\n# a remark\n3\t30\r\n", Column("2"), {10, 20, 30}},
      {"blanks.txt", "  1   10\n  2 20\n", Column("2"), {10, 20}},
      {"pre.txt",
       "logger 7\nunits: V, A\nv,a\n1,2\n3,4\n",
       [] {
         // The header v,a is the third line, after two lines of logger preamble; the expected
         // values show that with skipRows 3, column a still resolves by name and gives 2 and 4.
         ImportOptions o = Column("a");
         o.skipRows = 3;
         return o;
       }(),
       {2, 4}},
  };
  for (const auto& c : cases) {
    // An empty content means the file already exists in dir; otherwise the case writes its own
    // file.
    const std::string path =
        c.content.empty() ? (dir.path() / c.name).string() : dir.Write(c.name, c.content);
    const Loaded r = Import(path, c.options);
    EXPECT_EQ(r.values, c.expected) << c.name << " column " << c.options.column << r.messages;
  }
}

TEST(DelimitedImportTest, RefusesOrSkipsMissingCellsNamingLineAndColumn) {
  TempDir dir;
  const std::string path = dir.Write("gaps.csv", "t,v\n1,5\n2,\n3,x7\n4\n5,6\n");
  // Without skipMissing the first bad cell refuses the whole file, and the message names its line
  // and column.
  Loaded r = Import(path, Column("v"));
  EXPECT_EQ(r.outcome, OpenOutcome::NothingRead);
  EXPECT_NE(r.messages.find("Line 3, column 2"), std::string::npos) << r.messages;

  ImportOptions skip = Column("v");
  skip.skipMissing = true;
  r = Import(path, skip);
  EXPECT_EQ(r.values, (std::vector<float>{5, 6}));
  EXPECT_NE(r.messages.find("3 missing or non-numeric cells"), std::string::npos) << r.messages;

  // An unknown column name is answered with the list of header names.
  r = Import(path, Column("volts"));
  EXPECT_NE(r.messages.find("Its columns are: t, v"), std::string::npos) << r.messages;
  // With no options the first column is read, and 2e9 is refused with its line, its column and the
  // value written out in full.
  r = Import(dir.Write("big.csv", "1\n2e9\n"));
  EXPECT_NE(r.messages.find("Line 2, column 1 holds 2000000000"), std::string::npos) << r.messages;
}

TEST(DelimitedImportTest, CutsAtMaxPointsAndKeepsTheGivenRate) {
  TempDir dir;
  std::string text = "v\n";
  // 700 lines holding 0 to 699 under the header v.
  for (int k = 0; k < 700; ++k) text += std::to_string(k) + "\n";
  ImportOptions o;
  o.maxPoints = 600;
  o.rate = 250;
  // maxPoints keeps the first 600 values, so the last one is 599; the given rate replaces the
  // default, and what names the column by number and by header.
  const Loaded r = Import(dir.Write("long.csv", text), o);
  ASSERT_EQ(r.values.size(), 600u);
  EXPECT_EQ(r.values.back(), 599);
  EXPECT_EQ(r.rate, 250);
  EXPECT_EQ(r.what, "column 1 (v)");
}

TEST(NpyImportTest, ReadsEveryByteOrderAndTypeAndAColumn) {
  TempDir dir;
  Python(dir, R"(
import numpy as np
x = np.array([3, -1, 7, 120])
for t in ['f4', 'f8', 'i1', 'i2', 'i4', 'i8', 'u1', 'u2', 'u4', 'u8']:
    for o in '<>':
        np.save({'<': 'l', '>': 'b'}[o] + t + '.npy', (np.abs(x) if 'u' in t else x).astype(o + t))
for o in '<>':
    np.save({'<': 'l', '>': 'b'}[o] + 'frac.npy', np.array([0.1, -2.5e-8, 1e9], dtype=o + 'f8'))
m = np.array([[1, 2, 3], [4, 5, 6]], dtype='<f8')
np.save('c.npy', m)
np.save('f.npy', np.asfortranarray(m))
np.save('cube.npy', np.zeros((2, 2, 2)))
np.save('z.npy', np.array([1j, 2]))
)");
  // Every numpy integer and float type, in both byte orders, must give the same four values; the
  // unsigned files hold absolute values, so -1 became 1.
  for (const std::string type : {"f4", "f8", "i1", "i2", "i4", "i8", "u1", "u2", "u4", "u8"})
    for (const std::string order : {"l", "b"})
      EXPECT_EQ(
          Import((dir.path() / (order + type + ".npy")).string()).values,
          type[0] == 'u' ? (std::vector<float>{3, 1, 7, 120}) : (std::vector<float>{3, -1, 7, 120}))
          << order << type;
  // Doubles are rounded to the nearest float, as a cast rounds them.
  for (const char* name : {"lfrac.npy", "bfrac.npy"})
    EXPECT_EQ(Import((dir.path() / name).string()).values,
              (std::vector<float>{static_cast<float>(0.1), static_cast<float>(-2.5e-8), 1e9f}))
        << name;
  // c.npy is stored row by row and f.npy column by column; both hold the same 2 x 3 matrix, so
  // column 2 is 2 and 5 in either file.
  for (const char* name : {"c.npy", "f.npy"}) {
    EXPECT_EQ(Import((dir.path() / name).string(), Column("2")).values, (std::vector<float>{2, 5}))
        << name;
    EXPECT_EQ(Import((dir.path() / name).string(), Column("3")).values, (std::vector<float>{3, 6}))
        << name;
  }
  // A fourth column of a three-column array, a three-dimensional array and complex numbers are
  // each refused, with a message that says why.
  EXPECT_NE(Import((dir.path() / "c.npy").string(), Column("4")).messages.find("no column 4"),
            std::string::npos);
  EXPECT_NE(Import((dir.path() / "cube.npy").string()).messages.find("3 dimensions"),
            std::string::npos);
  EXPECT_NE(Import((dir.path() / "z.npy").string()).messages.find("not plain numbers"),
            std::string::npos);
  // A file cut short after its header.
  std::string cut;
  {
    std::ifstream in(dir.path() / "bf8.npy", std::ios::binary);
    cut.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Dropping the last 4 bytes leaves a header that promises four 8-byte doubles with only 28 data
  // bytes after it; this is a read failure, not an empty result.
  cut.resize(cut.size() - 4);
  EXPECT_EQ(Import(dir.Write("cut.npy", cut)).outcome, OpenOutcome::ReadFailed);
}

// Past one buffer of the reader, in the byte order read in place and in the other one: what is
// skipped, refused and cut is the same, element for element.
TEST(NpyImportTest, SkipsRefusesAndCutsAcrossBuffers) {
  TempDir dir;
  Python(dir, R"(
import numpy as np
x = np.arange(600000, dtype='<f4')
x[300000] = np.nan
x[599999] = np.nan
np.save('l.npy', x)
np.save('b.npy', x.astype('>f4'))
m = np.zeros((600000, 2), dtype='<f4')
m[:, 1] = x
np.save('c.npy', m)
)");
  // skip drops NaNs; cut also stops after 300001 kept values; column reads column 2 of the 600000
  // x 2 array, which holds the same series.
  ImportOptions skip;
  skip.skipMissing = true;
  ImportOptions cut = skip;
  cut.maxPoints = 300001;
  ImportOptions column = skip;
  column.column = "2";
  for (const auto& [name, options] : std::initializer_list<std::pair<const char*, ImportOptions>>{
           {"l.npy", skip}, {"b.npy", skip}, {"c.npy", column}}) {
    const Loaded r = Import((dir.path() / name).string(), options);
    // Two of the 600000 values are NaN and are dropped, leaving 599998. Index 300000 now holds
    // 300001 because the NaN before it is gone, and the last value is 599998 because 599999 was
    // the other NaN.
    ASSERT_EQ(r.values.size(), 599998u) << name;
    EXPECT_EQ(r.values[299999], 299999) << name;
    EXPECT_EQ(r.values[300000], 300001) << name;
    EXPECT_EQ(r.values.back(), 599998) << name;
    EXPECT_NE(r.messages.find("2 values that are not numbers have been skipped."),
              std::string::npos)
        << name;
  }
  // maxPoints counts kept values: 0 to 299999 are 300000 values, and the next kept value, 300001,
  // makes 300001 values in all.
  const Loaded r = Import((dir.path() / "l.npy").string(), cut);
  ASSERT_EQ(r.values.size(), 300001u);
  EXPECT_EQ(r.values.back(), 300001);
  // Without skipMissing the NaN at index 300000 refuses the file; messages count elements from 1,
  // so they name element 300001.
  for (const auto& [name, where] : {std::pair<const char*, const char*>{"l.npy", "Element 300001 "},
                                    {"b.npy", "Element 300001 "},
                                    {"c.npy", "Element 300001 of column 2 "}}) {
    const Loaded refused =
        Import((dir.path() / name).string(), name[0] == 'c' ? Column("2") : ImportOptions{});
    EXPECT_EQ(refused.outcome, OpenOutcome::ReadFailed) << name;
    EXPECT_NE(refused.messages.find(std::string(where) + "holds NaN. Tesmar can't process"),
              std::string::npos)
        << refused.messages;
  }
}

TEST(SheetImportTest, ReadsAColumnOfASheetPastItsHeaderInEveryFormat) {
  TempDir dir;
  // Two sheets, the data on the second, a header row over them: iris as readxl ships it.
  Python(dir, R"(
import openpyxl, xlwt
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableRow, TableCell
from odf.text import P
rows = [['Sepal.Length', 'Sepal.Width', 'Species'], [5.1, 3.5, 'setosa'], [4.9, 3.0, 'setosa'],
        [6.3, '', 'virginica'], [5.8, 2.7, 'virginica']]
wb = openpyxl.Workbook(); wb.active.title = 'notes'; wb.active.append(['none'])
ws = wb.create_sheet('iris')
for r in rows: ws.append([None if v == '' else v for v in r])
wb.save('iris.xlsx')
wb = xlwt.Workbook(); wb.add_sheet('notes').write(0, 0, 'none'); ws = wb.add_sheet('iris')
for i, r in enumerate(rows):
    for j, v in enumerate(r):
        if v != '': ws.write(i, j, v)
wb.save('iris.xls')
doc = OpenDocumentSpreadsheet()
for name, content in [('notes', [['none']]), ('iris', rows)]:
    t = Table(name=name)
    for r in content:
        tr = TableRow()
        for v in r:
            if isinstance(v, float):
                c = TableCell(valuetype='float', value=v); c.addElement(P(text=str(v)))
            elif v:
                c = TableCell(valuetype='string'); c.addElement(P(text=v))
            else:
                c = TableCell()
            tr.addElement(c)
        t.addElement(tr)
    doc.spreadsheet.addElement(t)
doc.save('iris.ods')
)");
  // The same workbook, with its data on the second sheet, must give the same results in each of
  // the three formats.
  for (const char* name : {"iris.xlsx", "iris.xls", "iris.ods"}) {
    const std::string path = (dir.path() / name).string();
    ImportOptions o;
    o.sheet = "iris";
    // The header row is skipped, column A is the default, and what pairs the column letter with
    // its header text.
    Loaded r = Import(path, o);
    EXPECT_EQ(r.values, (std::vector<float>{5.1f, 4.9f, 6.3f, 5.8f})) << name << r.messages;
    EXPECT_EQ(r.what, "column A (Sepal.Length)") << name;
    // The sheet is now picked by its number and the column by header name; the empty Sepal.Width
    // cell in the row of 6.3, row 4 counting the header, refuses the file.
    o.sheet = "2";
    o.column = "Sepal.Width";
    r = Import(path, o);
    EXPECT_EQ(r.outcome, OpenOutcome::NothingRead) << name;
    EXPECT_NE(r.messages.find("Row 4, column B is empty"), std::string::npos) << name << r.messages;
    o.skipMissing = true;
    // With skipMissing set and the column given by letter, the empty cell is skipped, which leaves
    // three widths.
    o.column = "B";
    EXPECT_EQ(Import(path, o).values, (std::vector<float>{3.5f, 3.0f, 2.7f})) << name;
    // An unknown sheet name is answered with the sheet names in order.
    o.sheet = "petals";
    EXPECT_NE(Import(path, o).messages.find("Its sheets are: notes, iris"), std::string::npos)
        << name;
  }
}

TEST(SoundImportTest, ReadsEveryFormatOneChannelAtItsRate) {
  TempDir dir;
  // Channel 2 is channel 1 upside down: which one was read shows in the signs.
  Shell(dir,
        "sox -n -r 8000 -c 2 -b 16 -D ref.wav synth 0.1 sawtooth 50 vol 0.5 remix 1 1v-1 && "
        "sox ref.wav ref.flac && sox ref.wav ref.aiff && sox ref.wav ref.au && "
        "sox ref.wav ref.ogg && sox ref.wav -e floating-point -b 32 float.wav");
  // Channels count from 1; without this option the reader takes another channel, channel 2 in
  // these two-channel files, as what shows below.
  ImportOptions first;
  first.channel = 1;
  const Loaded wav = Import((dir.path() / "ref.wav").string(), first);
  // 0.1 s at 8000 Hz is 800 samples per channel.
  ASSERT_EQ(wav.values.size(), 800u);
  EXPECT_EQ(wav.rate, 8000);
  for (const char* name : {"ref.flac", "ref.aiff", "ref.au"}) {
    const Loaded r = Import((dir.path() / name).string(), first);
    EXPECT_EQ(r.values, wav.values) << name;
    EXPECT_EQ(r.rate, 8000) << name;
    EXPECT_EQ(r.what, "channel 1") << name;
    const Loaded last = Import((dir.path() / name).string());
    EXPECT_EQ(last.what, "channel 2") << name;
    // Channel 2 is channel 1 negated, so sample 100 of the default read must equal the negated
    // channel 1 sample within 1, which leaves room for 16-bit rounding.
    EXPECT_NEAR(last.values[100], -wav.values[100], 1) << name;
  }
  // Ogg is lossy, so only the length and the rate are compared.
  const Loaded ogg = Import((dir.path() / "ref.ogg").string());
  EXPECT_EQ(ogg.values.size(), 800u);
  EXPECT_EQ(ogg.rate, 8000);
  // Float encodings keep their values as stored.
  const Loaded f = Import((dir.path() / "float.wav").string(), first);
  // Integer encodings come through as their integer sample values, so the 16-bit value divided by
  // 32768 must match the 32-bit float sample within 1e-6.
  EXPECT_NEAR(f.values[100], wav.values[100] / 32768.0f, 1e-6);
  // A third channel of a two-channel file is refused by its number.
  first.channel = 3;
  EXPECT_NE(Import((dir.path() / "ref.flac").string(), first).messages.find("no channel 3"),
            std::string::npos);
}

TEST(MatlabImportTest, ReadsAVariableAColumnOrARowOfV5AndV73Files) {
  TempDir dir;
  Python(dir, R"(
import numpy as np, scipy.io
m = np.array([[1, 2, 3], [4, 5, 6]], dtype=float)
scipy.io.savemat('v5.mat', {'label': 'run 3', 'x': np.array([1.5, -2, 4]), 'm': m,
                            'k': np.array([7, 8], dtype=np.int16), 'c': np.array([1j, 2])})
scipy.io.savemat('v5z.mat', {'x': np.arange(1000.0)}, do_compression=True)
)");
  // m is written column by column, as scipy stores it, so v73.mat holds the same 2 x 3 matrix as
  // v5.mat.
  double m[] = {1, 4, 2, 5, 3, 6};  // column by column
  WriteV73((dir.path() / "v73.mat").string(), "m", m, 2, 3);
  const std::string v5 = (dir.path() / "v5.mat").string();
  ImportOptions o;
  // With no variable named, the first numeric variable, x, is read, and the text variable label is
  // passed over.
  EXPECT_EQ(Import(v5, o).values, (std::vector<float>{1.5f, -2, 4})) << "the first numeric one";
  // In each case an empty column gives the first column, a number picks a column, and row:2 picks
  // the second row across all columns.
  const struct {
    const char* variable;
    const char* column;
    std::vector<float> expected;
  } cases[] = {{"m", "", {1, 4}}, {"m", "3", {3, 6}}, {"m", "row:2", {4, 5, 6}}, {"k", "", {7, 8}}};
  for (const std::string file : {"v5.mat", "v73.mat"}) {
    for (const auto& c : cases) {
      // k, an int16 vector, exists only in the scipy file, so the v7.3 file skips it.
      if (file == "v73.mat" && std::string(c.variable) == "k") continue;
      o.variable = c.variable;
      o.column = c.column;
      const Loaded r = Import((dir.path() / file).string(), o);
      EXPECT_EQ(r.values, c.expected) << file << " " << c.variable << " " << c.column << r.messages;
    }
  }
  // The compressed file must give all 1000 samples of x.
  EXPECT_EQ(Import((dir.path() / "v5z.mat").string()).values.size(), 1000u);
  o = {};
  o.variable = "c";
  // A complex variable, a missing variable and a column past the third are each refused, with the
  // wording the test looks for.
  EXPECT_NE(Import(v5, o).messages.find("complex double, not a real numeric"), std::string::npos);
  o.variable = "y";
  EXPECT_NE(Import(v5, o).messages.find("no variable \"y\""), std::string::npos);
  o.variable = "m";
  o.column = "4";
  EXPECT_NE(Import(v5, o).messages.find("it has no column 4"), std::string::npos);

  // A v7.3 file cut after its superblock: refused with our message, and HDF5 prints nothing.
  std::ifstream whole(dir.path() / "v73.mat", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
  const std::string cut = dir.Write("cut73.mat", bytes.substr(0, 1200));
  ::testing::internal::CaptureStderr();
  // stderr is captured only around this import, so anything the HDF5 library prints while refusing
  // the file shows up in printed.
  const Loaded r = Import(cut);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.outcome, OpenOutcome::NothingRead);
  EXPECT_NE(r.messages.find("cut73.mat"), std::string::npos) << r.messages;
  EXPECT_EQ(printed, "");
}

// Files made to break a library: each is refused, naming the file, the kind of file it is not,
// and what is wrong with it.
struct Crafted {
  // name is the file written, bytes is its whole content, and why is a piece of text the refusal
  // must contain.
  const char* name;
  std::string bytes;
  const char* why;
};

// Writes each crafted file and imports it with no options. Each must read nothing, and its
// messages must hold the refusal "<path> is not a <kind> Tesmar can read: " along with the reason.
template <std::size_t n>
void ExpectRefused(const TempDir& dir, const Crafted (&crafted)[n], const std::string& kind) {
  for (const Crafted& c : crafted) {
    const Loaded r = Import(dir.Write(c.name, c.bytes));
    EXPECT_EQ(r.outcome, OpenOutcome::NothingRead) << c.name;
    const std::string refusal =
        (dir.path() / c.name).string() + " is not a " + kind + " Tesmar can read: ";
    EXPECT_NE(r.messages.find(refusal), std::string::npos) << c.name << ": " << r.messages;
    EXPECT_NE(r.messages.find(c.why), std::string::npos) << c.name << ": " << r.messages;
  }
}

// Files of every kind scipy writes (structures, cells, sparse, text, complex, N-d, v4) pass the
// layout check unchanged; crafted ones are refused with the file named, before matio sees them.
TEST(MatlabImportTest, CheckTheLayoutOfRealAndCraftedFiles) {
  TempDir dir;
  Python(dir, R"(
import numpy as np, scipy.io, scipy.sparse
rich = {'s': {'a': np.arange(3.0), 'b': 'text', 'c': {'d': np.eye(2)}},
        'cell': np.array([np.arange(2.0), 'two', np.zeros((0, 0))], dtype=object),
        'sp': scipy.sparse.csc_matrix(np.array([[0, 1.5], [2, 0]])), 'name': 'h\u00e9llo',
        'flag': np.array([True, False]), 'empty': np.zeros((0, 3)), 'z': np.array([1 + 2j]),
        'u8': np.arange(5, dtype=np.uint8), 'nd': np.ones((2, 2, 2)), 'x': np.array([1.5, -2, 4])}
scipy.io.savemat('rich.mat', rich)
scipy.io.savemat('richz.mat', rich, do_compression=True)
scipy.io.savemat('v4.mat', {'t': 'ab', 'x': np.array([1.5, -2, 4])}, format='4')
)");
  ImportOptions x;
  x.variable = "x";
  // The rich files put structures, cells, sparse arrays and other kinds before x, yet x must come
  // out unchanged in each file, the v4 file included.
  for (const char* file : {"rich.mat", "richz.mat", "v4.mat"}) {
    const Loaded r = Import((dir.path() / file).string(), x);
    EXPECT_EQ(r.values, (std::vector<float>{1.5f, -2, 4})) << file << r.messages;
  }

  // A v5 file: the header, then elements of a tag (type, size) and data padded to 8 bytes.
  const auto word = [](std::uint32_t w) { return std::string(reinterpret_cast<char*>(&w), 4); };
  // An element is a tag of two words, type and byte count, then the data padded with zeros to a
  // multiple of 8, so a 1-byte name takes 8 + 1 + 7 = 16 bytes.
  const auto element = [&](std::uint32_t type, const std::string& data) {
    return word(type) + word(static_cast<std::uint32_t>(data.size())) + data +
           std::string((8 - data.size() % 8) % 8, '\0');
  };
  // 116 bytes of text and 8 zero bytes, then two version bytes and the IM mark, make the 128-byte
  // header.
  std::string header(116, ' ');
  header += std::string(8, '\0') + std::string("\x00\x01IM", 4);
  // An array element wrapping four sub-elements: flags, rows and columns, the name x, and the
  // data. With 24 data bytes it takes 8 + 16 + 16 + 16 + 32 = 88 bytes.
  const auto matrix = [&](std::int32_t rows, std::int32_t columns, const std::string& data) {
    return element(14, element(6, word(6) + word(0)) +
                           element(5, word(static_cast<std::uint32_t>(rows)) +
                                          word(static_cast<std::uint32_t>(columns))) +
                           element(1, "x") + element(9, data));
  };
  // 24 zero bytes, room for three 8-byte numbers, to match the 3 x 1 and 1 x 3 shapes below.
  const std::string three(24, '\0');
  // zlib-compresses a whole element and wraps it in a type-15 tag that holds the compressed size,
  // with no padding after it.
  const auto compressed = [&](const std::string& inner) {
    uLongf size = compressBound(inner.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(inner.data()), inner.size());
    out.resize(size);
    return word(15) + word(static_cast<std::uint32_t>(out.size())) + out;
  };
  // Well-formed plain and compressed files must both pass and give three values.
  EXPECT_EQ(Import(dir.Write("plain.mat", header + matrix(3, 1, three))).values.size(), 3u);
  EXPECT_EQ(Import(dir.Write("packed.mat", header + compressed(matrix(1, 3, three)))).values.size(),
            3u);
  // A tag that claims 0x7ffffff0 = 2147483632 bytes, far more than any file here holds.
  const std::string huge = word(14) + word(0x7ffffff0);
  // The header is 128 bytes and the matrix 88, so the cut tag in cut.mat starts at byte 216.
  // dims.mat declares 1000 x 1000 = 1000000 numbers over 24 bytes. In version.mat the bytes 00 03,
  // read low byte first, give 3 x 256 = 768.
  const Crafted crafted[] = {
      {"cut.mat", header + matrix(3, 1, three) + std::string("\x0e\0\0", 3),
       "the tag of the data element at byte 216 is cut"},
      {"beyond.mat", header + huge + three, "declares 2147483632 bytes, beyond the end"},
      {"dims.mat", header + matrix(1000, 1000, three), "hold 24 bytes, not 1000000 numbers"},
      {"negative.mat", header + matrix(-1, 3, three), "negative dimension"},
      {"garbage.mat", header + word(15) + word(16) + std::string(16, 'z'), "is damaged"},
      {"bomb.mat", header + compressed(huge),
       "is compressed and declares 2147483632 bytes, more than its 16"},
      {"short.mat", header + compressed(matrix(3, 1, three)).substr(0, 40), "beyond the end"},
      {"v4.mat", word(0) + word(100000) + word(100000) + word(0) + word(2) + "x", "more bytes"},
      {"v73.mat", std::string(124, ' ') + std::string("\x00\x02IM", 4) + std::string(600, '\0'),
       "its HDF5 part does not start at byte 512"},
      {"version.mat", std::string(124, ' ') + std::string("\x00\x03IM", 4), "version 768"},
  };
  ExpectRefused(dir, crafted, "MATLAB file");
}

// EDF with two signals in 1-second records: 100 samples of "EEG Fz" and 50 of "Resp", each a
// ramp of digital values scaled to -1000..1000 uV.
std::string TwoSignalEdf() {
  // Pads each ASCII header field with spaces to its fixed width; resize also cuts a longer text
  // down to that width.
  auto field = [](const std::string& s, std::size_t width) {
    std::string f = s;
    f.resize(width, ' ');
    return f;
  };
  // spr is each signal's number of samples per record, 100 and 50, in records of 1 second.
  const int records = 10, spr[2] = {100, 50};
  // The 256-byte fixed header: version, patient, recording, start date and time, header size,
  // reserved, record count, record duration and signal count. The header size 768 is 256 x (1 + 2
  // signals).
  std::string h = field("0", 8) + field("X", 80) + field("Y", 80) + "01.01.20" + "00.00.00" +
                  field("768", 8) + field("", 44) + field(std::to_string(records), 8) +
                  field("1", 8) + field("2", 4);
  // The per-signal fields follow, each field given for both signals in turn: label, transducer,
  // unit, physical minimum and maximum, digital minimum and maximum, prefilter, samples per record
  // and reserved. Together they make 256 bytes per signal.
  const char* labels[2] = {"EEG Fz", "Resp"};
  for (auto l : labels) h += field(l, 16);
  for (int k = 0; k < 2; ++k) h += field("", 80);
  for (int k = 0; k < 2; ++k) h += field("uV", 8);
  for (int k = 0; k < 2; ++k) h += field("-1000", 8);
  for (int k = 0; k < 2; ++k) h += field("1000", 8);
  for (int k = 0; k < 2; ++k) h += field("-1000", 8);
  for (int k = 0; k < 2; ++k) h += field("1000", 8);
  for (int k = 0; k < 2; ++k) h += field("", 80);
  for (int k = 0; k < 2; ++k) h += field(std::to_string(spr[k]), 8);
  for (int k = 0; k < 2; ++k) h += field("", 32);
  // Each record holds signal 1's 100 samples, then signal 2's 50, as 16-bit values with the low
  // byte first, so a record is (100 + 50) x 2 = 300 bytes. Signal 1 counts up from 0 to 999 and
  // signal 2 down from 0 to -499.
  for (int r = 0; r < records; ++r)
    for (int s = 0; s < 2; ++s)
      for (int i = 0; i < spr[s]; ++i) {
        const auto v = static_cast<std::int16_t>((s == 0 ? 1 : -1) * (r * spr[s] + i));
        h += static_cast<char>(v & 0xff);
        h += static_cast<char>((v >> 8) & 0xff);
      }
  return h;
}

TEST(BiosigImportTest, ReadsASignalByLabelOrNumberAtItsOwnRate) {
  TempDir dir;
  const std::string path = dir.Write("rec.edf", TwoSignalEdf());
  const Loaded eeg = Import(path);
  // Signal 1 is the default: 10 records of 100 samples give 1000 values, at 100 per second.
  ASSERT_EQ(eeg.values.size(), 1000u) << eeg.messages;
  EXPECT_EQ(eeg.rate, 100);
  EXPECT_EQ(eeg.values[999], 999);  // digital = physical here
  EXPECT_EQ(eeg.what, "signal 1 (EEG Fz)");
  ImportOptions o;
  // A signal is matched by its label regardless of case, or by its number counted from 1.
  for (const char* choice : {"resp", "2"}) {
    o.signal = choice;
    const Loaded resp = Import(path, o);
    ASSERT_EQ(resp.values.size(), 500u) << choice << resp.messages;
    EXPECT_EQ(resp.rate, 50);
    EXPECT_EQ(resp.values[0], 0);
    EXPECT_EQ(resp.values[1], -1);  // the recorded samples, not BioSig's repeats
    EXPECT_EQ(resp.values[499], -499);
  }
  o.signal = "ECG";
  EXPECT_NE(Import(path, o).messages.find("Its signals are: EEG Fz, Resp"), std::string::npos);
  // Text too short to be an EDF header is refused.
  EXPECT_EQ(Import(dir.Write("bad.edf", "0       not a header")).outcome, OpenOutcome::NothingRead);
  // A header of another of BioSig's formats, which crashed inside the library, is refused first.
  const Loaded alpha = Import(dir.Write("alpha.edf",
                                        "\xff\xff\xff\xff\xff\xff"
                                        "ALPHA-TRACE-MEDICAL\n,"));
  EXPECT_EQ(alpha.outcome, OpenOutcome::NothingRead);
  EXPECT_NE(alpha.messages.find("is not an EDF, BDF or GDF recording"), std::string::npos)
      << alpha.messages;
}

// BioSig's own converter's BDF and GDF files pass the header check; headers whose counts disagree
// with each other or with the file are refused with the file named, before BioSig opens them.
TEST(BiosigImportTest, ChecksTheHeaderOfRealAndCraftedRecordings) {
  TempDir dir;
  const std::string edf = TwoSignalEdf();
  dir.Write("rec.edf", edf);
  for (const std::string format : {"BDF", "GDF", "GDF1"}) {
    // save2gdf converts the EDF into BDF, GDF 2 and GDF 1, and each converted file must still give
    // signal 1's 1000 samples.
    const std::string out = "rec-" + format + (format == "BDF" ? ".bdf" : ".gdf");
    Shell(dir, "save2gdf -f=" + format + " rec.edf " + out);
    const Loaded r = Import((dir.path() / out).string());
    EXPECT_EQ(r.values.size(), 1000u) << format << r.messages;
  }
  // GDF 2 with one more header block, whose tagged field claims 2 MB.
  std::ifstream in((dir.path() / "rec-GDF.gdf").string(), std::ios::binary);
  std::string gdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Byte 184 is raised by one for the added block, and 256 bytes are inserted after the 768-byte
  // header. Its first four bytes are spaces, so the refusal reads them as field 32 with length
  // 0x202020 = 2105376.
  gdf[184] = static_cast<char>(gdf[184] + 1);
  gdf.insert(768, std::string(4, ' ') + std::string(252, '\0'));
  // Copies the EDF with text written over it at a byte offset, keeping its length.
  const auto with = [&](std::size_t at, const std::string& text) {
    std::string bytes = edf;
    bytes.replace(at, text.size(), text);
    return bytes;
  };
  // 252 is the signal count, and 236 the record count, where 11 records of 300 bytes exceed the 10
  // in the file. 256 + 216 x 2 is signal 1's samples per record, and 256 + 120 x 2 + 8 is signal
  // 2's digital minimum, set equal to its maximum. 256 + 16 x 2 + 80 + 26 lies inside signal 2's
  // transducer text. 88 is the recording field, 8 the patient field, and 192 the reserved field
  // that marks EDF+. cut.edf keeps 700 of the 768 header bytes.
  const Crafted crafted[] = {
      {"ns.edf", with(252, "3   "), "header size 768 is not 256 x (1 + 3 signals)"},
      {"records.edf", with(236, "11      "),
       "declares 11 records of 300 bytes, more than the file's"},
      {"cut.edf", edf.substr(0, 700), "header of 768 bytes is longer than the file"},
      {"spr.edf", with(256 + 216 * 2, "1x      "), "signal 1's number of samples per record"},
      {"digital.edf", with(256 + 120 * 2 + 8, "1000    "),
       "signal 2's digital minimum is not below"},
      {"tag.gdf", gdf, "header field 32 of 2105376 bytes goes past the header"},
      {"mark.edf", with(256 + 16 * 2 + 80 + 26, "ALPHA-TRACE-MEDICAL"), "another format's mark"},
      {"date.edf", with(88, "Startdate ab X X X").replace(192, 5, "EDF+C"),
       "its EDF+ start date \"ab\" is not a date"},
      {"patient.edf", with(8, "X F").replace(192, 5, "EDF+C"), "names no birth date"},
      {"nul.edf", with(100, std::string(1, '\0')), "control character"},
      {"gdf.edf",
       "GDF \xff"
       "BIOSALPHA-TRACE-MEDICALEMI",
       "its header is cut"},
  };
  ExpectRefused(dir, crafted, "recording");
}

TEST(ImportMemoryTest, AShortageShowsTheOutOfMemoryBox) {
  TempDir dir;
  // From here every sample allocation returns nullptr; the default allocator is restored right
  // after the import, so later tests are unaffected.
  Signal::SetAllocatorForTesting([](std::size_t) -> float* { return nullptr; });
  const Loaded r = Import(dir.Write("a.csv", "1\n2\n"));
  Signal::SetAllocatorForTesting(nullptr);
  EXPECT_EQ(r.outcome, OpenOutcome::OutOfMemory);
  EXPECT_NE(r.messages.find("not enough memory"), std::string::npos);
}

}  // namespace
}  // namespace tesmar
