/*
 * Checks that one command given several data files handles each file as if it had run alone.
 * Results go to one file per input in --output-dir, named from the file's stem and the command. A
 * broken input is reported on standard error, produces no output file and makes the exit status 1,
 * while the other files still finish. Usage errors must be found before any file is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;
namespace fs = std::filesystem;

// Each quoted path is followed by a space, so further options can be appended directly.
std::string Samples(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += Quote(SourceFile("samples/" + n)) + " ";
  return out;
}

// Sorted, so the comparison does not depend on the order the directory is read in.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BatchManyFiles, EachFileAsAloneAndABrokenOneDoesNotStopTheRun) {
  TempDir dir;
  const std::string broken = dir.Write("broken.dat", "1\n2\n3\n");
  const std::string badWave = dir.Write("bad.wav", "RIFX");
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  // Broken inputs sit between good ones, to show that a failure in the middle still lets the later
  // file run.
  const BatchOutcome r = RunBatch(
      "rqa --shift 150 " + Samples({"henon_x.dat", "logistic.dat"}) + Quote(broken) + " " +
      Quote(badWave) + " " + Samples({"noisy_sine.dat"}) + "--output-dir " + Quote(out.string()));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  // The broken files are named, and nothing half written is left of them; a refused file says
  // why once, not once for each box the window would show.
  EXPECT_NE(r.err.find(broken + ": error: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(badWave + ": error: Incorrect WAVE file structure.\n"), std::string::npos)
      << r.err;
  std::size_t lines = 0;
  // Moving one past each match counts every occurrence of the file name, and the test expects
  // exactly one.
  for (std::size_t at = 0; (at = r.err.find(badWave + ": ", at)) != std::string::npos; ++at)
    ++lines;
  EXPECT_EQ(lines, 1u) << r.err;
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"henon_x.rqa.csv", "logistic.rqa.csv",
                                                    "noisy_sine.rqa.csv"}));
  // Each written file must equal, byte for byte, what a run on that file alone prints to standard
  // output.
  for (const std::string name : {"henon_x", "logistic", "noisy_sine"}) {
    const BatchOutcome alone = RunBatch("rqa --shift 150 " + Samples({name + ".dat"}));
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(ReadBytes((out / (name + ".rqa.csv")).string()), alone.out) << name;
  }
}

TEST(BatchManyFiles, FieldsGoToStandardErrorAfterTheFilesName) {
  TempDir dir;
  // Plot writes images, so its fields go to standard error, prefixed with the file name.
  const BatchOutcome r = RunBatch("plot " + Samples({"henon_x.dat", "logistic.dat"}) +
                                  "--output-dir " + Quote(dir.path().string()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Listing(dir.path()),
            (std::vector<std::string>{"henon_x.plot.bmp", "logistic.plot.bmp"}));
  const std::string henon = SourceFile("samples/henon_x.dat");
  const std::string logistic = SourceFile("samples/logistic.dat");
  // In the order of the files.
  const auto first = r.err.find(henon + ": x_start: 1\n");
  const auto second = r.err.find(logistic + ": x_start: 1\n");
  EXPECT_NE(first, std::string::npos) << r.err;
  EXPECT_NE(second, std::string::npos) << r.err;
  EXPECT_LT(first, second);
}

TEST(BatchManyFiles, UsageErrors) {
  TempDir dir;
  const std::string d = " --output-dir " + Quote(dir.path().string());
  const struct {
    std::string args, message;
  } cases[] = {
      {"rqa " + Samples({"henon_x.dat", "logistic.dat"}), "several FILEs need --output-dir DIR"},
      {"rqa -o x.csv " + Samples({"henon_x.dat", "logistic.dat"}) + d,
       "-o and --output-dir do not go together"},
      // Both would write henon_x.rqa.csv.
      {"rqa " + Samples({"henon_x.dat", "henon_x.xlsx"}) + d, "would both write henon_x.rqa.csv"},
      {"rqa " + Samples({"henon_x.dat"}) + "--output-dir " + Quote((dir.path() / "no").string()),
       "does not exist"},
      // Options are checked once, not per file.
      {"rqa --line x " + Samples({"henon_x.dat", "logistic.dat"}) + d, "needs a whole number"},
  };
  for (const auto& c : cases) {
    const BatchOutcome r = RunBatch(c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Each case must print exactly two lines: the error and the pointer to --help.
    const auto errors = std::count(r.err.begin(), r.err.end(), '\n');
    EXPECT_EQ(errors, 2) << r.err;  // the error and the pointer to --help
  }
  // No case may leave anything in the output directory.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace tesmar
