// Inputs that once crashed the batch tool or made it report nonsense with exit 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;
namespace fs = std::filesystem;

// A smooth series of n values with value v put at index `at` (0-based) when at >= 0, or with
// every value replaced by +-v alternately when at < 0.
std::string Series(int n, const std::string& v, int at) {
  std::string text;
  for (int k = 0; k < n; ++k) {
    if (at < 0)
      text += (k % 2 ? "-" : "") + v;
    else if (k == at)
      text += v;
    else
      text += std::to_string(std::sin(k * 0.37) + 0.1 * std::cos(k * 1.3));
    text += "\n";
  }
  return text;
}

TEST(BatchHostile, StartsAndSizesNearTheIntegerLimitFallBackToTheDefaultView) {
  TempDir dir;
  const std::string data = dir.Write("s.dat", Series(40, "0", -2));
  const std::string bmp = Quote((dir.path() / "p.bmp").string());
  for (const std::string options :
       {"--x-start 2147483647", "--y-start 2147483647", "--x-start 2147483000 --size 1000",
        "--y-start 2147483000 --size 2147483647",
        "--dimension 100 --delay 100 --size 2147483647"}) {
    const BatchOutcome r = RunBatch("plot " + options + " -o " + bmp + " " + Quote(data));
    EXPECT_EQ(r.status, 0) << options << "\n" << r.err;
    EXPECT_EQ(Fields(r.out)["x_start"], "1") << options;
    EXPECT_EQ(Fields(r.out)["size"], "39") << options;
  }
}

// A fill value in one line, or values whose differences leave the float range: the commands
// whose 32-bit distances overflow stop with a message that names what overflowed.
TEST(BatchHostile, OverflowingDistancesEndTheRunWithAMessage) {
  TempDir dir;
  const std::string outlier = dir.Write("outlier.dat", Series(1200, "9.96921e36", 600));
  const std::string alternating = dir.Write("alt.dat", Series(1200, "3e38", -1));
  const std::string out = Quote((dir.path() / "out").string());
  struct Case {
    std::string command, file, what;
  };
  const std::vector<Case> cases = {
      {"rqa", outlier, "The distance between two delay vectors"},
      {"rqa --rescaling absolute", outlier, "The distance between two delay vectors"},
      {"rqa", alternating, "The distance between two delay vectors"},
      {"histogram", outlier, "The distance between two delay vectors"},
      {"histogram --rescaling max", alternating, "The distance between two delay vectors"},
      {"fnn", outlier, "The distance between two delay vectors"},
      {"fnn", alternating, "The difference between two successive values"},
      {"plot", alternating, "The distance between two delay vectors"},
      {"plot --x-start 590 --size 20", outlier, "The distance between two delay vectors"},
  };
  for (const Case& c : cases) {
    const BatchOutcome r = RunBatch(c.command + " -o " + out + " " + Quote(c.file));
    EXPECT_EQ(r.status, 1) << c.command << " " << c.file << "\n" << r.out;
    EXPECT_EQ(r.err, "error: " + c.what +
                         " exceeds the floating-point range, so the calculation cannot go on. "
                         "Rescale the series to smaller values.\n")
        << c.command;
    EXPECT_FALSE(HasNonFinite(r.out)) << c.command;
  }
}

TEST(BatchHostile, AFailedWriteToStandardOutputFails) {
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  for (const std::string& command :
       std::vector<std::string>{"ami " + sample, "stats " + sample, "--help"}) {
    const BatchOutcome r = RunBatch(command + " >/dev/full");
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find("error: Couldn't write to standard output"), std::string::npos)
        << command << "\n"
        << r.err;
  }
}

TEST(BatchHostile, AFileWithNothingUsableSaysWhy) {
  TempDir dir;
  for (const std::string content : {"", "\n\n  \t\n"}) {
    const std::string data = dir.Write("empty.dat", content);
    const BatchOutcome r = RunBatch("stats " + Quote(data));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: No values could be read from " + data + ".\n");
  }
  // A file refused with its own message is not reported twice.
  const BatchOutcome missing = RunBatch("stats " + Quote((dir.path() / "none.dat").string()));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "error: Couldn't open file.\n");
}

// Every fit of this series fails: one line with the count, then the run fails as a whole.
TEST(BatchHostile, RepeatedFitFailuresAreCountedAndAllFailedIsAnError) {
  TempDir dir;
  const std::string data = dir.Write("alt.dat", Series(300, "3e38", -1));
  const std::string out = (dir.path() / "out.csv").string();
  const BatchOutcome r = RunBatch("denoise --delay 1 -o " + Quote(out) + " " + Quote(data));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "warning: Too few (300) data points have been detected in the data file. To work "
            "with Tesmar, the data file should contain at least 500 data points. Tesmar is "
            "designed to reveal complex nonlinear spatial and temporal interrelations in the time "
            "series. If your data set is smaller than 500 data points, Tesmar may not be an "
            "appropriate tool to use with your time series.\n"
            "error: Cholesky decomposition failed while trying to solve A x = b matrix equation. "
            "Please report this error. (297 times)\n"
            "error: Every local fit failed, so no point of the series could be corrected.\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Files cannot grow past 64 blocks in this run (the threading runtime needs a little), so the
// results (73 KB and 537 KB) fail half way: the old file must
// stay as it was and no temporary may be left beside it.
TEST(BatchHostile, AResultThatCannotBeWrittenWholeLeavesTheOldFile) {
  TempDir dir;
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  const std::string csv = dir.Write("out.csv", "old results\n");
  const std::string bmp = dir.Write("out.bmp", "old picture");
  const std::string limit = "ulimit -f 64; trap '' XFSZ; ";
  for (const auto& [command, path] : {std::pair{"denoise -o " + Quote(csv) + " " + sample, csv},
                                      std::pair{"plot -o " + Quote(bmp) + " " + sample, bmp}}) {
    const BatchOutcome r = RunBatch(command, limit);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find(path + ". File too large."), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadBytes(csv), "old results\n");
  EXPECT_EQ(ReadBytes(bmp), "old picture");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"out.bmp", "out.csv"}));
}

// A result written onto its own input would leave the result and lose the series: refused before
// anything is read, whatever name, hard link or symbolic link leads to the input.
TEST(BatchHostile, AResultNeverReplacesAnInput) {
  TempDir dir;
  const std::string series = ReadBytes(SourceFile("samples/henon_x.dat"));
  const std::string data = dir.Write("x.dat", series);
  const fs::path hard = dir.path() / "hard.dat";
  const fs::path soft = dir.path() / "soft.csv";
  fs::create_hard_link(data, hard);
  fs::create_symlink("x.dat", soft);
  fs::create_directory(dir.path() / "sub");
  const std::string dotted = (dir.path() / "sub" / ".." / "x.dat").string();
  const std::string other = dir.Write("x.rqa.csv", series);
  struct Case {
    std::string args, result;
  };
  const std::vector<Case> cases = {
      {"rqa -o " + Quote(data) + " " + Quote(data), data},
      {"stats -o " + Quote(dotted) + " " + Quote(data), dotted},
      {"ami -o " + Quote(hard.string()) + " " + Quote(data), hard.string()},
      {"fnn -o " + Quote(soft.string()) + " " + Quote(data), soft.string()},
      {"plot -o " + Quote(data) + " " + Quote(data), data},
      // x.dat's result in its own folder is the other input.
      {"rqa " + Quote(data) + " " + Quote(other) + " --output-dir " + Quote(dir.path().string()),
       other},
  };
  for (const Case& c : cases) {
    const BatchOutcome r = RunBatch(c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("error: the result file '" + c.result), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("itself; writing it would destroy the series"), std::string::npos);
  }
  EXPECT_EQ(ReadBytes(data), series);
  EXPECT_EQ(ReadBytes(other), series);
  // A result beside the input is written as usual.
  EXPECT_EQ(
      RunBatch("stats -o " + Quote((dir.path() / "y.csv").string()) + " " + Quote(data)).status, 0);
}

}  // namespace
}  // namespace tesmar
