#pragma once
// The space-time separation plot (Provenzale, Smith, Vio & Murante, Physica D 58, 31, 1992): for
// each time separation dt = 1..D, the distances within which 10 %, 20 %, ..., 100 % of the pairs
// of delay vectors dt apart lie. Where the curves stop rising with dt, temporal correlation no
// longer brings vectors together: the Theiler window for correlation sums and neighbour searches.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/WorkShare.h"
#include "engine/field/DelayTree.h"
#include "engine/input/Signal.h"

namespace tesmar::field {

struct SpaceTimeSettings {
  int dimension = 3;
  int delay = 1;
  Metric norm = Metric::Max;
  int maxSeparation = 200;
};

struct SpaceTimeRanges {
  IntRange dimension, delay, maxSeparation;
};
inline constexpr SpaceTimeRanges kSpaceTimeRanges{{1, 50}, {1, 1000}, {1, 100000}};

inline constexpr int kSpaceTimeLevels = 10;  // 10 %, 20 %, ..., 100 %

// One time separation: level[q] is the smallest pair distance d such that at least
// 10 (q + 1) % of the pairs dt apart lie within d.
struct SpaceTimeRow {
  int separation = 0;
  std::array<double, kSpaceTimeLevels> level{};
  bool operator==(const SpaceTimeRow&) const = default;
};

struct SpaceTimeResult {
  std::vector<SpaceTimeRow> rows;
  bool operator==(const SpaceTimeResult&) const = default;
};

std::string ValidateSpaceTime(const SpaceTimeSettings& s, int count);

// The rows dt - 1 in the share, in order; std::nullopt when cancelled. Throws
// std::invalid_argument for settings that do not validate.
std::optional<SpaceTimeResult> SpaceTimeSeparation(const Signal& signal, const SpaceTimeSettings& s,
                                                   Feedback& feedback, WorkShare share = {},
                                                   const OnStep<SpaceTimeRow>& onStep = {});

struct SpaceTimeAnalysis {
  using Settings = SpaceTimeSettings;
  using Result = SpaceTimeResult;
  using Step = SpaceTimeRow;
  static Settings Defaults(const Signal&) { return {}; }
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  // "dt,p10,p20,...,p100", one row per time separation.
  static std::string ResultFile(const Settings& s, const Result& r);
};

}  // namespace tesmar::field
