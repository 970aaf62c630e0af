#pragma once
// The options that choose surrogates, one definition for `surrogate` and `significance`.

#include <string>
#include <vector>

#include "cli/AnalysisCommand.h"
#include "cli/Options.h"
#include "engine/complexity/Surrogate.h"

namespace tesmar::cli {

// --method, --seed, --count (its default given), --iterations.
inline std::vector<OptionSpec> SurrogateOptionSpecs(const std::string& countDefault) {
  return {
      {"--method", ChoiceWords(complexity::SurrogateMethodNames()),
       "shuffle: a permutation; ft: random Fourier phases; aaft, iaaft: amplitude-adjusted, "
       "iterated (iaaft)"},
      {"--seed", "S", "the seed: surrogate k of a seed is always the same series (1)"},
      {"--count", "K", "the number of surrogates (" + countDefault + ")"},
      {"--iterations", "I",
       "iaaft: the most rounds; it stops earlier when the ranks no longer change (1000)"},
  };
}

// The options given, over the defaults; throws UsageError for a count or iterations below 1.
inline complexity::SurrogateOptions ReadSurrogateOptions(const Arguments& args) {
  complexity::SurrogateOptions o;
  o.method = static_cast<complexity::SurrogateMethod>(
      args.choice("--method", complexity::SurrogateMethodNames(), static_cast<int>(o.method)));
  o.seed = args.integer("--seed", static_cast<int>(o.seed));
  o.iterations = args.integer("--iterations", o.iterations);
  if (o.iterations < 1) throw UsageError{"option '--iterations' needs at least 1"};
  return o;
}

inline int ReadSurrogateCount(const Arguments& args, int fallback) {
  const int count = args.integer("--count", fallback);
  if (count < 1) throw UsageError{"option '--count' needs at least 1"};
  return count;
}

}  // namespace tesmar::cli
