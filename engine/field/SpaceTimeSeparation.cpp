/*
 * Computes a space-time separation table: for each time separation dt assigned by the work share,
 * it gets the distances of all delay-vector pairs dt apart and picks the 10 %, ..., 100 % levels
 * by selection. Separations run in parallel, and cancellation ends the run with no result.
 * SpaceTimeAnalysis wraps this with clamping, validation, a guarded run and a CSV writer.
 */
#include "engine/field/SpaceTimeSeparation.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "engine/field/FieldTable.h"
#include "engine/platform/ThreadPolicy.h"

namespace tesmar::field {

std::string ValidateSpaceTime(const SpaceTimeSettings& s, int count) {
  if (s.dimension < 1 || s.delay < 1 || s.maxSeparation < 1 || s.dimension > kMaxComponents)
    return "The dimension, the delay and the largest separation must be at least 1.";
  // There are count - (dimension - 1) * delay vectors, and the largest separation needs at least
  // one pair. With count 10, dimension 3 and delay 2 there are 6 vectors, so a separation of 5
  // passes and 6 fails.
  if (static_cast<long long>(count) - (static_cast<long long>(s.dimension) - 1) * s.delay <=
      s.maxSeparation)
    return "There is not enough data for analysis: no two delay vectors lie the largest time "
           "separation apart. Lower the separation, the dimension or the delay.";
  return {};
}

std::optional<SpaceTimeResult> SpaceTimeSeparation(const Signal& signal, const SpaceTimeSettings& s,
                                                   Feedback& feedback, WorkShare share,
                                                   const OnStep<SpaceTimeRow>& onStep) {
  if (const std::string error = ValidateSpaceTime(s, signal.count()); !error.empty())
    throw std::invalid_argument(error);
  const float* x = signal.values() + 1;  // slot 0 is not a sample
  const int n = signal.count() - (s.dimension - 1) * s.delay;
  // Row k holds separation 1 + part + k * parts. For example, with 2 parts, part 1 takes dt = 2,
  // 4, 6, ...
  const int mine = static_cast<int>(share.Count(s.maxSeparation));
  feedback.Start(mine);
  SpaceTimeResult result;
  result.rows.resize(static_cast<std::size_t>(mine));
  std::atomic<bool> stop{false};
  std::atomic<int> done{0};
#pragma omp parallel if (WorthThreads(static_cast <double>(n) * mine * s.dimension))
  {
    std::vector<double> d;
#pragma omp for schedule(dynamic, 1)
    for (int k = 0; k < mine; ++k) {
      // Once stop is set, the remaining iterations only skip, and the whole result is dropped.
      if (stop.load(std::memory_order_relaxed)) continue;
      // Only thread 0 polls cancellation and reports progress, so feedback is touched from one
      // thread inside the loop.
      if (omp_get_thread_num() == 0) {
        if (feedback.Canceled()) stop = true;
        feedback.SetProgress(done.load());
      }
      const int dt = 1 + share.part + k * share.parts;
      const int pairs = n - dt;
      d.resize(static_cast<std::size_t>(pairs));
      for (int i = 0; i < pairs; ++i)
        d[i] = DelayDistance(x, i, i + dt, s.dimension, s.delay, s.norm);
      SpaceTimeRow& row = result.rows[static_cast<std::size_t>(k)];
      row.separation = dt;
      // The q-th level is the ceil(q pairs / 10)-th smallest distance; selections from the top
      // level down each work on the part below the last.
      auto end = d.end();
      // Each nth_element leaves only values no larger than the chosen one before it, so the next,
      // lower rank lies in [begin, at]. With 25 pairs the ranks are 25, 23, 20, ..., 3.
      for (int q = kSpaceTimeLevels; q >= 1; --q) {
        const long long rank = (static_cast<long long>(q) * pairs + kSpaceTimeLevels - 1) /
                               kSpaceTimeLevels;  // 1-based
        const auto at = d.begin() + (rank - 1);
        std::nth_element(d.begin(), at, end);
        row.level[static_cast<std::size_t>(q - 1)] = *at;
        end = at + 1;
      }
      ++done;
    }
  }
  if (stop) return std::nullopt;
  feedback.SetProgress(mine);
  // Steps are reported only after every row is done, in increasing k.
  if (onStep)
    for (const SpaceTimeRow& row : result.rows) onStep(row);
  return result;
}

SpaceTimeSettings SpaceTimeAnalysis::Clamp(Settings s, const Signal&) {
  const SpaceTimeRanges& r = kSpaceTimeRanges;
  s.dimension = r.dimension.Clamp(s.dimension);
  s.delay = r.delay.Clamp(s.delay);
  s.maxSeparation = r.maxSeparation.Clamp(s.maxSeparation);
  return s;
}

std::optional<Message> SpaceTimeAnalysis::Validate(const Signal& signal, const Settings& s) {
  if (std::string text = ValidateSpaceTime(s, signal.count()); !text.empty())
    return messages::InvalidOptions(std::move(text));
  return std::nullopt;
}

Outcome<SpaceTimeResult> SpaceTimeAnalysis::Run(const Signal& signal, const Settings& s,
                                                Feedback& feedback, const OnStep<Step>& onStep) {
  return GuardedRun<SpaceTimeAnalysis>(
      signal, s, [&] { return SpaceTimeSeparation(signal, s, feedback, {}, onStep); });
}

std::string SpaceTimeAnalysis::ResultFile(const Settings&, const Result& r) {
  std::string header = "dt";
  // This builds the header "dt,p10,p20,...,p100", matching the ten level columns of each row.
  for (int q = 1; q <= kSpaceTimeLevels; ++q) header += ",p" + std::to_string(10 * q);
  std::vector<std::string> rows;
  for (const SpaceTimeRow& row : r.rows) {
    std::string line = std::to_string(row.separation);
    for (double v : row.level) line += "," + FieldNumber(v);
    rows.push_back(std::move(line));
  }
  return FieldTable(header, rows);
}

}  // namespace tesmar::field
