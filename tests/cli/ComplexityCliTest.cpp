// tesmar-batch sampen, permen, dfa and lyapunov from a shell: undefined results and bad options,
// and several files at once.

#include <gtest/gtest.h>

#include <fstream>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

// Each case names an expected exit status and a piece of standard error: 1 where the analysis
// refuses the series or its settings, 2 where an option's value cannot be parsed at all.
TEST(ComplexityCli, UndefinedResultsAndBadOptions) {
  TempDir dir;
  const std::string henon = Quote(SourceFile("samples/henon_x.dat"));
  const std::string flat = (dir.path() / "flat.dat").string();
  {
    // Three hundred equal values let the permen case below reach the all-values-equal error.
    std::ofstream f(flat);
    for (int k = 0; k < 300; ++k) f << "1.5\n";
  }
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"sampen --radius 1e-7 " + henon, 1, "error: No two templates of 2 points"},
      {"sampen --tolerance -0.2 " + henon, 1, "error: The tolerance must be a positive number."},
      {"sampen --tolerance nan " + henon, 2, "needs a finite number"},
      {"dfa --min-box 50 --max-box 50 " + henon, 1, "holds fewer than two box sizes"},
      {"dfa --min-box 60 --max-box 50 " + henon, 1, "must not be smaller than the smallest"},
      {"lyapunov --fit-from 10 --fit-to 3 " + henon, 1, "does not lie within the divergence"},
      {"lyapunov --theiler 3000 " + henon, 1, "The series is too short"},
      {"permen --order 3 " + Quote(flat), 1,
       "error: All values of the series are equal, so its permutation entropy is undefined."},
      {"permen --order x " + henon, 2, "needs a whole number"},
  };
  // The message may sit anywhere in standard error; standard output must never carry a NaN, and a
  // refused run with status 1 must leave it empty.
  for (const auto& c : cases) {
    const BatchOutcome r = RunBatch(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out.find("nan"), std::string::npos) << c.args;
    if (c.status == 1) EXPECT_EQ(r.out, "") << c.args;
  }
  // Out of range: the order is brought into 2..8 and the warning says so.
  const BatchOutcome clamped = RunBatch("permen --order 12 " + henon);
  // An order outside 2..8 is a warning rather than a failure: the run still exits 0 with the
  // clamped order.
  EXPECT_EQ(clamped.status, 0);
  EXPECT_NE(clamped.err.find("warning: --order 12 is outside 2..8; 8 is used"), std::string::npos)
      << clamped.err;
}

// With several inputs and --output-dir, each input gets its own NAME.COMMAND.csv in that folder,
// such as henon_x.sampen.csv, and its bytes must equal the standard output of the same command run
// on that input alone.
TEST(ComplexityCli, ManyFilesWriteOneResultEachAsAlone) {
  TempDir dir;
  const std::string files =
      Quote(SourceFile("samples/henon_x.dat")) + " " + Quote(SourceFile("samples/logistic.dat"));
  for (const std::string command : {"sampen", "permen", "dfa", "lyapunov"}) {
    const BatchOutcome many =
        RunBatch(command + " " + files + " --output-dir " + Quote(dir.path().string()));
    ASSERT_EQ(many.status, 0) << many.err;
    for (const std::string name : {"henon_x", "logistic"}) {
      const BatchOutcome alone =
          RunBatch(command + " " + Quote(SourceFile("samples/" + name + ".dat")));
      EXPECT_EQ(ReadBytes((dir.path() / (name + "." + command + ".csv")).string()), alone.out)
          << command << " " << name;
    }
  }
}

}  // namespace
}  // namespace tesmar
