#include <gtest/gtest.h>

#include <fstream>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

// Two million values, twice the plain reader's limit, through the import path.
TEST(ImportCli, ReadsALongColumnWholeOrCutAtMaxPoints) {
  TempDir dir;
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

  r = RunBatch("stats --column 2 --max-points 1500000 " + Quote(path));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Fields(r.out).at("points"), "1500000");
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
