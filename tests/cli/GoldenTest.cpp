// Every batch command on the shipped samples against the golden outputs in tests/cli/golden,
// byte for byte: result files, fields, messages and exit statuses. The golden files were made
// once by tools/make_golden.sh and read by hand; a change that moves a byte shows up here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// The arguments as a user in the samples folder would type them, the picture written to bmp and
// a movie's frames into frames.
std::string CommandLine(const GoldenCase& c, const std::string& bmp,
                        const std::string& frames = "") {
  std::string args = c.args;
  if (const auto at = args.find("@BMP@"); at != std::string::npos) args.replace(at, 5, Quote(bmp));
  if (const auto at = args.find("@DIR@"); at != std::string::npos)
    args.replace(at, 5, Quote(frames));
  // A second sample an option names.
  for (auto at = args.find("@SAMPLES@"); at != std::string::npos; at = args.find("@SAMPLES@"))
    args.replace(at, 9, SourceFile("samples"));
  const auto last = args.rfind(' ');
  return args.substr(0, last + 1) + Quote(SourceFile("samples/" + args.substr(last + 1)));
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesByteForByte) {
  const GoldenCase& c = GetParam();
  TempDir dir;
  const std::string bmp = (dir.path() / "plot.bmp").string();
  const std::string frames = (dir.path() / "frames").string();
  const BatchOutcome r = RunBatch(CommandLine(c, bmp, frames));
  const std::string base = kGolden + "/" + c.name;
  EXPECT_EQ(std::to_string(r.status) + "\n", ReadBytes(base + ".status"));
  EXPECT_EQ(r.out, ReadBytes(base + ".out"));
  EXPECT_EQ(r.err, ReadBytes(base + ".err"));
  if (std::ifstream hash(base + ".bmp.sha256"); hash) {
    std::string expected;
    hash >> expected;
    EXPECT_EQ(Sha256(bmp), expected);
  }
  // A movie's frames: "NAME HASH" per file, in name order.
  if (std::ifstream hashes(base + ".frames.sha256"); hashes) {
    std::string expected((std::istreambuf_iterator<char>(hashes)), {});
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(frames))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string got;
    for (const auto& n : names) got += n + " " + Sha256(frames + "/" + n) + "\n";
    EXPECT_EQ(got, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, Golden, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return info.param.name; });

// Every analysis command the same way: with -o the result file holds what standard output held
// without it, and the fields move from standard error to standard output. The runs whose golden
// standard error is fields only (no message) show it.
std::vector<GoldenCase> FieldsOnlyRuns() {
  std::vector<GoldenCase> runs;
  for (const GoldenCase& c : LoadCases()) {
    const std::string base = kGolden + "/" + c.name;
    if (c.args.find("@BMP@") != std::string::npos || c.args.find("@DIR@") != std::string::npos ||
        ReadBytes(base + ".status") != "0\n")
      continue;
    if (c.args.starts_with("stats ")) continue;  // its fields are its result: see below
    const std::string err = ReadBytes(base + ".err");
    bool fieldsOnly = true;
    for (const char* kind : {"error: ", "warning: ", "info: "})
      fieldsOnly = fieldsOnly && !err.starts_with(kind) &&
                   err.find(std::string("\n") + kind) == std::string::npos;
    if (fieldsOnly) runs.push_back(c);
  }
  return runs;
}

class GoldenToFile : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenToFile, WritesTheSameFileAndMovesTheFields) {
  const GoldenCase& c = GetParam();
  TempDir dir;
  const std::string out = (dir.path() / "result").string();
  std::string args = CommandLine(c, "");
  args.insert(args.find(' ') + 1, "-o " + Quote(out) + " ");  // after the command's name
  const BatchOutcome r = RunBatch(args);
  const std::string base = kGolden + "/" + c.name;
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(out), ReadBytes(base + ".out"));
  EXPECT_EQ(r.out, ReadBytes(base + ".err"));
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Samples, GoldenToFile, ::testing::ValuesIn(FieldsOnlyRuns()),
                         [](const auto& info) { return info.param.name; });

// stats has fields only, printed once on standard output; with -o they go to the file as well.
TEST(GoldenStats, FieldsAreTheResultFile) {
  TempDir dir;
  const std::string out = (dir.path() / "stats.txt").string();
  const BatchOutcome r =
      RunBatch("stats -o " + Quote(out) + " " + Quote(SourceFile("samples/henon_x.dat")));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string golden = ReadBytes(kGolden + "/stats_henon.out");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadBytes(out), golden);
  EXPECT_EQ(r.out, golden);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace tesmar::testing
