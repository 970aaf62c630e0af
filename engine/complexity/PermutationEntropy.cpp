/*
 * Counts the ordinal patterns of every window of the series and turns their frequencies into
 * permutation entropy. Each window's positions are sorted stably by value. The sorted positions
 * give a Lehmer index, which addresses a dense table of order! counts, and a base-8 code, kept
 * from the pattern's first occurrence, which becomes its text such as "0-2-1". Run fills the table
 * and moves the nonzero counts into the result's map keyed by text. Finish then derives both
 * entropies from that map.
 */
#include "engine/complexity/PermutationEntropy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "engine/complexity/Complexity.h"

namespace tesmar::complexity {

namespace {

// The positions of the window in increasing order of value; equal values keep the order of
// time (a stable sort).
std::array<int, 8> Positions(const float* x, int order, int delay) {
  std::array<int, 8> pos{};
  // Only the first order slots are used; the order is at most 8, the array's size.
  std::iota(pos.begin(), pos.begin() + order, 0);
  std::stable_sort(pos.begin(), pos.begin() + order,
                   [&](int a, int b) { return x[a * delay] < x[b * delay]; });
  return pos;
}

// The pattern as a number: its positions as base-8 digits, first position highest.
int PatternCode(const std::array<int, 8>& pos, int order) {
  int code = 0;
  // Each position is below 8, so it fits one octal digit. Example: positions {0, 2, 1} give 0 * 64
  // + 2 * 8 + 1 = 17.
  for (int k = 0; k < order; ++k) code = code * 8 + pos[k];
  return code;
}

// The pattern's place among the order! permutations (its Lehmer code): a table of counts as
// small as the patterns there can be.
int PatternIndex(const std::array<int, 8>& pos, int order) {
  int index = 0;
  for (int k = 0; k < order; ++k) {
    int smaller = 0;
    for (int l = k + 1; l < order; ++l) smaller += pos[l] < pos[k];
    // Each digit counts the later positions smaller than this one, weighted in a mixed radix, so
    // indices run 0 .. order! - 1. Example: {0, 2, 1} gives digits 0, 1, 0 and index 1.
    index = index * (order - k) + smaller;
  }
  return index;
}

std::string CodeText(int code, int order) {
  std::string text;
  for (int k = order - 1; k >= 0; --k) {
    // Shifting by 3k selects octal digit k, highest first. Example: code 17 with order 3 reads 0,
    // 2, 1 and gives "0-2-1".
    text += static_cast<char>('0' + (code >> (3 * k)) % 8);
    if (k > 0) text += '-';
  }
  return text;
}

}  // namespace

std::string OrdinalPattern(const float* x, int order, int delay) {
  return CodeText(PatternCode(Positions(x, order, delay), order), order);
}

PermEnSettings PermEnAnalysis::Clamp(Settings s, const Signal& signal) {
  s.order = kOrder.Clamp(s.order);
  s.delay = IntRange{1, std::max(1, signal.count())}.Clamp(s.delay);
  return s;
}

std::optional<Message> PermEnAnalysis::Validate(const Signal& signal, const Settings& s) {
  // Computed in long long so that (order - 1) * delay cannot overflow before the comparison; at
  // least one window is needed.
  if (static_cast<long long>(signal.count()) - static_cast<long long>(s.order - 1) * s.delay < 1)
    return Refusal("The series is too short for one pattern of order " + std::to_string(s.order) +
                   " at delay " + std::to_string(s.delay) + ".");
  return RefuseConstant(signal, "permutation entropy");
}

void PermEnAnalysis::Finish(Result& r, int order) {
  long long total = 0;
  for (const auto& [pattern, count] : r.counts) total += count;
  double h = 0;
  for (const auto& [pattern, count] : r.counts) {
    // total is not zero here, because Validate ensures at least one window, and every counted
    // pattern has count ≥ 1.
    const double p = static_cast<double>(count) / static_cast<double>(total);
    h -= p * std::log(p);
  }
  double factorial = 1;
  for (int k = 2; k <= order; ++k) factorial *= k;
  r.entropy = h;
  // ln n! is the entropy of all n! patterns equally frequent. Example: order 3 with all six
  // patterns equally often gives h = ln 6 and normalized 1.
  r.normalized = h / std::log(factorial);
}

Outcome<PermEnResult> PermEnAnalysis::Run(const Signal& signal, const Settings& s,
                                          Feedback& feedback, const OnStep<Step>&) {
  return GuardedRun<PermEnAnalysis>(signal, s, [&]() -> std::optional<Result> {
    const int windows = signal.count() - (s.order - 1) * s.delay;
    int patterns = 1;
    for (int k = 2; k <= s.order; ++k) patterns *= k;
    std::vector<long long> table(static_cast<std::size_t>(patterns), 0);
    std::vector<int> code(table.size(), 0);
    feedback.Start(windows);
    const float* x = signal.values();
    // Windows start at the series' 1-based positions 1 .. N - (n - 1)T.
    for (int i = 1; i <= windows; ++i) {
      const auto pos = Positions(x + i, s.order, s.delay);
      const auto at = static_cast<std::size_t>(PatternIndex(pos, s.order));
      // The code is stored only at a pattern's first sighting, because the same index always gives
      // the same code.
      if (table[at]++ == 0) code[at] = PatternCode(pos, s.order);
      // The cancellation and progress are checked once per 65536 windows.
      if (i % 65536 == 0) {
        if (feedback.Canceled()) return std::nullopt;
        feedback.SetProgress(i);
      }
    }
    feedback.SetProgress(windows);
    Result r;
    for (std::size_t at = 0; at < table.size(); ++at)
      if (table[at] > 0) r.counts[CodeText(code[at], s.order)] = table[at];
    Finish(r, s.order);
    return r;
  });
}

std::string PermEnAnalysis::ResultFile(const Settings&, const Result& r) {
  std::vector<std::string> rows;
  for (const auto& [pattern, count] : r.counts)
    rows.push_back(pattern + "," + std::to_string(count));
  return CsvText("pattern,count", rows);
}

}  // namespace tesmar::complexity
