// The words the bash completion offers come from the command tables: every command, every option
// of each with how its value is completed.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "BatchRun.h"

namespace tesmar::cli {
namespace {

using tesmar::testing::RunBatch;

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

TEST(BatchCompletion, OffersEveryCommandAndOption) {
  const auto commands = RunBatch("--completion-words");
  ASSERT_EQ(commands.status, 0);
  const auto words = Lines(commands.out);
  EXPECT_TRUE(words.count("--help") && words.count("--version"));
  // Each command the general help lists, and each option its own help lists.
  const std::string help = RunBatch("--help").out;
  const std::regex commandLine("\n  ([a-z-]+) {2,}");
  const std::regex optionLine("\n  (-[-a-z]+)");
  int seen = 0;
  for (std::sregex_iterator c(help.begin(), help.end(), commandLine), end; c != end; ++c, ++seen) {
    const std::string name = (*c)[1];
    EXPECT_TRUE(words.count(name)) << name;
    const std::string table = "\n" + RunBatch("--completion-words " + name).out;
    const std::string own = RunBatch(name + " --help").out;
    for (std::sregex_iterator o(own.begin(), own.end(), optionLine); o != end; ++o)
      EXPECT_NE(table.find("\n" + (*o)[1].str() + " "), std::string::npos)
          << name << " " << (*o)[1];
  }
  EXPECT_GE(seen, 11);
  EXPECT_TRUE(RunBatch("--completion-words no-such-command").out.empty());
}

TEST(BatchCompletion, TellsHowEachValueIsCompleted) {
  const auto plot = Lines(RunBatch("--completion-words plot").out);
  for (const char* line :
       {"--norm choice euclidean min max", "--mapping choice global local bounds",
        "--bounds choice global local", "-o file", "--output-dir dir", "--maps-dir dir",
        "--picture flag", "--dimension value", "--help flag"})
    EXPECT_TRUE(plot.count(line)) << line;
  // Choices spelled as the value's name rather than first in the help.
  EXPECT_TRUE(
      Lines(RunBatch("--completion-words predict").out).count("--type choice one-step multi-step"));
}

}  // namespace
}  // namespace tesmar::cli
