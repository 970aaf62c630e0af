/*
 * Runs the batch tool's import path on large generated inputs and on bad options, then checks its
 * exit status, standard error and the printed "name: value" fields. Each test writes its input
 * into a TempDir. RunBatch runs one command line, and Fields splits its output into named fields.
 * Usage mistakes must exit with 2. Data faults must exit with 1 and quote the offending cell or
 * column.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

// Two million values, twice the plain reader's limit, through the import path.
TEST(ImportCli, ReadsALongColumnWholeOrCutAtMaxPoints) {
  TempDir dir;
  // Each of the 2000000 rows is "k,k mod 1000", so the maximum is 999 and, at rate 1000, the
  // duration is 2000000 / 1000 = 2000 seconds.
  const std::string path = (dir.path() / "long.csv").string();
  {
    std::ofstream out(path);
    out << "t,v\n";
    for (int k = 0; k < 2000000; ++k) out << k << ',' << (k % 1000) << '\n';
  }
  BatchOutcome r = RunBatch("stats --column v --rate 1000 " + Quote(path));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto fields = Fields(r.out);
  EXPECT_EQ(fields.at("points"), "2000000");
  EXPECT_EQ(fields.at("maximum"), "999.0000");
  EXPECT_EQ(fields.at("sampling_rate"), "1000");
  EXPECT_EQ(fields.at("duration_seconds"), "2000");

  // Column 2 picks v by its 1-based position instead of its name, and --max-points keeps only the
  // first 1500000 rows.
  r = RunBatch("stats --column 2 --max-points 1500000 " + Quote(path));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Fields(r.out).at("points"), "1500000");
}

// 2^27 + 5 float32 values (512 MB), k mod 1024, whose indices times 16 pass 2^31, through the
// .npy reader and two linear commands, checked against a plain count.
TEST(ImportCli, AnalysesASeriesOfTwoToThe27Values) {
  constexpr std::int64_t kCount = (std::int64_t{1} << 27) + 5;
  TempDir dir;
  const std::string path = (dir.path() / "long.npy").string();
  {
    std::string header =
        "{'descr': '<f4', 'fortran_order': False, 'shape': (" + std::to_string(kCount) + ",), }";
    // Pads with spaces so the 10 prefix bytes plus the header end on a multiple of 64, counting
    // the newline added next: an 80-byte header gets 63 - 90 % 64 = 37 spaces, and 10 + 118 = 128.
    header.append(63 - (10 + header.size()) % 64, ' ');
    header += '\n';
    std::ofstream out(path, std::ios::binary);
    out.write("\x93NUMPY\x01\x00", 8);
    // The header length is stored as two bytes, low byte first.
    const char length[2] = {static_cast<char>(header.size() & 0xff),
                            static_cast<char>(header.size() >> 8)};
    out.write(length, 2);
    out << header;
    // Writes 2^20 floats at a time: 128 full blocks, then a last block of only 5 values, each
    // value 4 bytes.
    std::vector<float> block(1 << 20);
    for (std::int64_t from = 0; from < kCount; from += static_cast<std::int64_t>(block.size())) {
      const std::int64_t n = std::min<std::int64_t>(kCount - from, block.size());
      for (std::int64_t k = 0; k < n; ++k) block[k] = static_cast<float>((from + k) % 1024);
      out.write(reinterpret_cast<const char*>(block.data()), n * 4);
    }
  }
  BatchOutcome r = RunBatch("stats " + Quote(path));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto fields = Fields(r.out);
  EXPECT_EQ(fields.at("points"), std::to_string(kCount));
  EXPECT_EQ(fields.at("maximum"), "1023.0000");
  // 2^17 whole rounds of 0..1023, then 0..4.
  const double mean = ((kCount / 1024) * (1023.0 * 1024 / 2) + 10) / static_cast<double>(kCount);
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", mean);
  EXPECT_EQ(fields.at("mean"), text);

  // Windows of three: rising except across a wrap from 1023 to 0.
  std::int64_t rising = 0, wrapFirst = 0, wrapLast = 0;
  for (std::int64_t k = 0; k + 2 < kCount; ++k) {
    const int a = k % 1024, b = (k + 1) % 1024, c = (k + 2) % 1024;
    // Takes a, b, c = 1022, 1023, 0 as wrapLast, takes 1023, 0, 1 as wrapFirst because b < a, and
    // takes every other window as rising.
    ++(c < a && c < b ? wrapLast : b < a ? wrapFirst : rising);
  }
  r = RunBatch("permen " + Quote(path));
  ASSERT_EQ(r.status, 0) << r.err;
  // Matches each expected row as a substring ending in CRLF, so the order of rows and any other
  // rows do not matter.
  for (const std::string row :
       {"0-1-2," + std::to_string(rising) + "\r\n", "1-2-0," + std::to_string(wrapFirst) + "\r\n",
        "2-0-1," + std::to_string(wrapLast) + "\r\n"})
    EXPECT_NE(r.out.find(row), std::string::npos) << row << r.out;
}

TEST(ImportCli, RefusesBadOptionsAsUsageAndBadCellsNamingThem) {
  TempDir dir;
  const std::string path = dir.Write("s.csv", "a,b\n1,2\n3,\n");
  const struct {
    const char* options;
    int status;
    const char* says;
  } cases[] = {
      {"--missing maybe", 2, "option '--missing' takes refuse|skip"},
      {"--rate -5", 2, "option '--rate' needs a positive number"},
      {"--max-points 0", 2, "option '--max-points' needs a whole number of 1 or more"},
      {"--separator pipe", 2, "option '--separator' takes comma|tab|semicolon|space"},
      {"--column b", 1, "error: Line 3, column 2 contains value <>"},
      {"--column c", 1, "No column is named \"c\""},
  };
  for (const auto& c : cases) {
    const BatchOutcome r = RunBatch(std::string("stats ") + c.options + " " + Quote(path));
    EXPECT_EQ(r.status, c.status) << c.options;
    // Compares by substring, so any prefix or extra text around the message still passes.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.options << ": " << r.err;
  }
}

TEST(ImportCli, HelpDescribesChoosingWhatToRead) {
  const BatchOutcome r = RunBatch("rqa --help");
  EXPECT_NE(r.out.find("Choosing what to read"), std::string::npos);
  EXPECT_NE(r.out.find("--max-points N"), std::string::npos);
}

}  // namespace
}  // namespace tesmar
