// tesmar-batch recurrence: the matrix file, the choices that exclude each other, the network's
// limit.

#include <gtest/gtest.h>

#include <numeric>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

// Checks the 300 x 300 recurrence matrix written with --matrix. It has one byte per cell and a
// data offset that is a multiple of 64. It must be symmetric, and its share of ones must equal the
// recurrence rate printed for the first window.
TEST(BatchRecurrence, MatrixFileHoldsTheFirstWindowsRecurrentPairs) {
  TempDir dir;
  const std::string npy = (dir.path() / "m.npy").string();
  const BatchOutcome r =
      RunBatch("recurrence --window 300 --step 100 --theiler 0 --recurrence-rate 0.1 --matrix " +
               Quote(npy) + " " + Quote(SourceFile("samples/henon_x.dat")));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = ReadBytes(npy);
  ASSERT_EQ(bytes.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
  // The data starts after the 10 prefix bytes plus the two-byte, low-byte-first header length.
  const std::size_t data =
      10 + static_cast<unsigned char>(bytes[8]) + 256 * static_cast<unsigned char>(bytes[9]);
  EXPECT_EQ(data % 64, 0u);
  EXPECT_NE(bytes.find("'shape': (300, 300)"), std::string::npos);
  ASSERT_EQ(bytes.size(), data + 300 * 300);
  // Symmetric, the line of identity recurrent (Theiler 0), and as many points as RR says.
  long long ones = 0;
  for (int i = 0; i < 300; ++i)
    for (int j = 0; j < 300; ++j) {
      ones += bytes[data + i * 300 + j];
      EXPECT_EQ(bytes[data + i * 300 + j], bytes[data + j * 300 + i]);
    }
  // With Theiler 0 the diagonal counts as recurrent, so cell (0, 0) is 1.
  EXPECT_EQ(bytes[data], 1);
  const std::string firstRow = r.out.substr(r.out.find("\r\n") + 2);
  // Reads the number after the second comma found from offset 4 of the first row after the header
  // line.
  const double rr = std::stod(firstRow.substr(firstRow.find(',', firstRow.find(',', 4) + 1) + 1));
  // Each cell is 0 or 1, so the sum over all 90000 cells divided by 90000 is the matrix's rate.
  EXPECT_DOUBLE_EQ(rr, ones / 90000.0);
}

TEST(BatchRecurrence, RefusesWhatCannotBeComputed) {
  TempDir dir;
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  std::string many;
  // 50001 values, one more than the limit the network message names.
  for (int k = 0; k < 50001; ++k) many += std::to_string(k % 7) + "\n";
  const std::string big = Quote(dir.Write("big.dat", many));
  const struct {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"--radius 1 --recurrence-rate 0.1 " + sample, 2, "cannot be given together"},
      {"--cross " + sample + " --joint " + sample + " " + sample, 2, "cannot be given together"},
      {"--joint " + Quote(SourceFile("samples/logistic.dat")) + " " + sample, 1, "same length"},
      {"--recurrence-rate 1.5 " + sample, 1, "fraction"},
      {"--network --cross " + sample + " " + sample, 1, "cross-recurrence"},
      {"--network " + big, 1, "at most 50000 vectors"},
  };
  for (const auto& c : cases) {
    const BatchOutcome r = RunBatch("recurrence " + c.args);
    // Conflicting options exit with 2 as usage errors, while data that cannot be computed exits
    // with 1.
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
}

}  // namespace
}  // namespace tesmar
