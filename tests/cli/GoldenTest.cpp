// Every batch command on the shipped samples against the golden outputs in tests/cli/golden,
// byte for byte: result files, fields, messages and exit statuses. The golden files were made
// once by tools/make_golden.sh and read by hand; a change that moves a byte shows up here.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "BatchRun.h"

namespace tesmar::testing {
namespace {

struct GoldenCase {
  std::string name, args;
};

const std::string kGolden = SourceFile("tests/cli/golden");

std::vector<GoldenCase> LoadCases() {
  std::vector<GoldenCase> cases;
  std::ifstream in(kGolden + "/cases.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    GoldenCase c;
    words >> c.name;
    std::getline(words >> std::ws, c.args);
    cases.push_back(c);
  }
  return cases;
}

std::string Sha256(const std::string& path) {
  std::string out;
  std::FILE* p = popen(("sha256sum " + Quote(path)).c_str(), "r");
  char buf[256];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out.substr(0, out.find(' '));
}

void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesByteForByte) {
  const GoldenCase& c = GetParam();
  TempDir dir;
  const std::string bmp = (dir.path() / "plot.bmp").string();
  std::string args = c.args;
  if (const auto at = args.find("@BMP@"); at != std::string::npos) args.replace(at, 5, Quote(bmp));
  // Sample names are given relative to samples/, as a user in that folder would type them.
  const auto last = args.rfind(' ');
  args = args.substr(0, last + 1) + Quote(SourceFile("samples/" + args.substr(last + 1)));

  const BatchOutcome r = RunBatch(args);
  const std::string base = kGolden + "/" + c.name;
  EXPECT_EQ(std::to_string(r.status) + "\n", ReadBytes(base + ".status"));
  EXPECT_EQ(r.out, ReadBytes(base + ".out"));
  EXPECT_EQ(r.err, ReadBytes(base + ".err"));
  if (std::ifstream hash(base + ".bmp.sha256"); hash) {
    std::string expected;
    hash >> expected;
    EXPECT_EQ(Sha256(bmp), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, Golden, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tesmar::testing
