// Degenerate series through every command: each ends with a defined value or an error line,
// never with a NaN or an infinity in a field or a result file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

struct Series {
  const char* name;
  std::string (*value)(int k);
};

std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

const Series kSeries[] = {
    {"constant", [](int) { return std::string("2.5"); }},
    {"two-valued", [](int k) { return std::string(k % 3 == 0 ? "1" : "0"); }},
    {"outlier", [](int k) { return k == 500 ? std::string("1e9") : Number(std::sin(k * 0.37)); }},
    {"alternating", [](int k) { return std::string(k % 2 ? "-1e9" : "1e9"); }},
    {"denormals", [](int k) { return Number(1e-40 * std::sin(k * 0.37)); }},
};

TEST(BatchDegenerate, EveryCommandGivesAValueOrAnError) {
  TempDir dir;
  const std::vector<std::string> commands = {"plot", "rqa", "histogram", "ami",     "fnn",
                                             "cd",   "ste", "predict",   "denoise", "stats"};
  for (const Series& series : kSeries) {
    std::string text;
    for (int k = 0; k < 1000; ++k) text += series.value(k) + "\n";
    const std::string data = dir.Write(std::string(series.name) + ".dat", text);
    for (const std::string& command : commands) {
      const std::string out =
          (dir.path() / (std::string(series.name) + "." + command + ".out")).string();
      const bool needsOut = command != "stats";  // stats has fields only
      const BatchOutcome r =
          RunBatch(command + (needsOut ? " -o " + Quote(out) : std::string()) + " " + Quote(data));
      const std::string what = std::string(series.name) + " " + command;
      // Information lines (an unscaled epoch, an undefined kurtosis) are fine; an error ends it.
      if (r.status == 1) {
        EXPECT_NE(r.err.find("error: "), std::string::npos) << what;
      } else {
        EXPECT_EQ(r.status, 0) << what << "\n" << r.err;
        if (command != "plot") {
          EXPECT_FALSE(HasNonFinite(ReadBytes(out))) << what;
        }
      }
      EXPECT_FALSE(HasNonFinite(r.out)) << what << "\n" << r.out;
      EXPECT_FALSE(HasNonFinite(r.err)) << what << "\n" << r.err;
    }
  }
}

}  // namespace
}  // namespace tesmar
