// The RQA window's side of the analysis: the ranges and range rules of its scroll bars, its
// defaults, its result file, and the module that runs every epoch.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>

#include "engine/plot/PlotParameters.h"
#include "engine/rqa/Rqa.h"

namespace tesmar::rqa {

namespace {

// printf's "%.Nf" in the C locale, whatever the process locale is.
std::string Fixed(double value, int decimals) {
  // The largest finite double has 309 digits before the point, so the fixed text with the 0, 3 or
  // 6 decimals used here fits in the buffer.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

const char* NormName(Norm norm) {
  return norm == Norm::Minimum ? "Min" : norm == Norm::Maximum ? "Max" : "Euclidean";
}

const char* RescalingName(Rescaling rescaling) {
  return rescaling == Rescaling::Mean      ? "Mean"
         : rescaling == Rescaling::Maximum ? "Max"
                                           : "Absolute";
}

// The rules run in the order of the controls; the dimension and the delay share the first.
int RuleOf(RqaControl c) {
  // MoveRqaControl re-applies every rule from this index onward, so a control with a larger index
  // never disturbs the controls before it.
  return c == RqaControl::Dimension ? 0 : static_cast<int>(c) - 1;
}

}  // namespace

// The count passed in is the sum of the per-epoch unscaled flags that Run collects.
Message RqaUnscaledNote(int epochs) {
  return {MessageKind::Information,
          "In " + std::to_string(epochs) +
              " epoch(s) every distance was 0, so the distances could not be rescaled; they were "
              "used as they are.",
          "Tesmar"};
}

// Example: count 1000, dimension 3, delay 10, firstEnd 100, shift 100 gives f = 20, delay max 100,
// firstStart max 976, firstEnd max 980, shift max 880, epochs max 880 / 100 + 1 = 9.
RqaRanges RqaRangesFor(const RqaSettings& s, int count) {
  // The settings may not be in range yet (a batch option far outside it): the bounds are worked
  // out in 64 bits and saturated, so no int overflows on the way.
  const auto bound = [](long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  };
  RqaRanges r;
  const long long n = count;
  const long long m = s.embedding.dimension;
  const long long f = (m - 1) * s.embedding.delay;
  r.dimension = {1, 100};
  r.delayEnabled = m > 1;
  // This keeps (dimension - 1) * delay at most n - 4.
  r.delay = {1, r.delayEnabled ? bound(std::min<long long>(100, (n - 4) / (m - 1))) : 100};
  r.firstStart = {1, bound(n - f - 4)};
  r.firstEnd = {1, bound(n - f)};
  r.shift = {0, bound(n - s.firstEnd - f)};
  r.epochsEnabled = s.shift != 0;
  // The last epoch's last vector stays inside the series.
  r.epochs = {1, s.shift > 0 ? bound((n - s.firstEnd - f) / s.shift + 1) : 1};
  r.line = {2, bound(static_cast<long long>(s.firstEnd) - s.firstStart)};
  return r;
}

// Re-clamps the moved control and then every later one in order; each step rebuilds the ranges
// from the settings left by the previous step, because each range depends on the earlier values.
// minLine is always re-clamped, and the ranges that are returned match the final settings.
RqaRanges MoveRqaControl(RqaSettings& s, int count, RqaControl moved) {
  const int from = RuleOf(moved);
  Embedding& e = s.embedding;
  if (from <= 0) {
    e.dimension = IntRange{1, std::min(100, count - 4)}.Clamp(e.dimension);
    // With dimension 1 the delay bar is disabled, so delay is forced to 1.
    if (e.dimension == 1) e.delay = 1;
    e.delay = RqaRangesFor(s, count).delay.Clamp(e.delay);
  }
  if (from <= 1) s.firstStart = RqaRangesFor(s, count).firstStart.Clamp(s.firstStart);
  if (from <= 2) {
    s.firstEnd = RqaRangesFor(s, count).firstEnd.Clamp(s.firstEnd);
    // Example: firstStart 10 and firstEnd 12 become firstEnd 14.
    if (s.firstEnd - s.firstStart < 4) s.firstEnd = s.firstStart + 4;  // at least 5 points
  }
  if (from <= 3) {
    s.shift = RqaRangesFor(s, count).shift.Clamp(s.shift);
    if (s.shift == 0) s.epochs = 1;
  }
  if (from <= 4 && s.shift != 0) s.epochs = RqaRangesFor(s, count).epochs.Clamp(s.epochs);
  const RqaRanges r = RqaRangesFor(s, count);
  s.minLine = r.line.Clamp(s.minLine);
  return r;
}

// With count 1000 the Dimension chain clamps epochs from 1000 down to 9, as in the example above.
RqaSettings DefaultRqaSettings(int count) {
  RqaSettings s;    // dimension 3, delay 10, 1 .. 100, shift 100, line 10, Euclidean, 1.5, Mean
  s.epochs = 1000;  // the epochs bar's maximum, but at most 1000
  MoveRqaControl(s, count, RqaControl::Dimension);
  return s;
}

// Ten "name:, value" parameter lines, a blank line, a header and one row per epoch, each ending in
// CR LF; an epoch's start is firstStart + e * shift, so with firstStart 1 and shift 100 the third
// row starts at 201.
std::string RqaResultFile(const RqaSettings& s, const std::vector<RqaEpochResult>& results) {
  std::string out;
  const auto line = [&out](const std::string& text) {
    out += text;
    out += "\r\n";
  };
  line("Dimension:, " + std::to_string(s.embedding.dimension));
  line("Delay:, " + std::to_string(s.embedding.delay));
  line("First epoch start:, " + std::to_string(s.firstStart));
  line("First epoch end:, " + std::to_string(s.firstEnd));
  line("Data shift:, " + std::to_string(s.shift));
  line("Epochs:, " + std::to_string(s.epochs));
  line(std::string("Method:, ") + NormName(s.embedding.norm));
  line("Radius:, " + Fixed(s.radius, 6));
  line(std::string("Rescaling:, ") + RescalingName(s.rescaling));
  line("Line:, " + std::to_string(s.minLine));
  line("");
  line(
      "Epoch,Start,Mean,StDev,MeanDist,Recurrence,Determinism,Laminarity,Trapping Time,Ratio,"
      "Entropy,MaxLine,Trend");
  for (std::size_t e = 0; e < results.size(); ++e) {
    const RqaEpochResult& m = results[e];
    std::string text = std::to_string(e + 1) + "," +
                       std::to_string(s.firstStart + static_cast<long long>(e) * s.shift);
    const auto field = [&text](float v, int decimals) {
      text += ',';
      text += Fixed(v, decimals);
    };
    for (const float v : {m.mean, m.stdev, m.meanDist, m.recurrence, m.determinism, m.laminarity,
                          m.trappingTime, m.ratio, m.entropy})
      field(v, 3);
    field(m.maxLine, 0);
    field(m.trend, 3);
    line(text);
  }
  return out;
}

// Starts from the signal's defaults, copies norm, rescaling and radius unchecked, and applies each
// other wanted value only where it differs from the default, in control order, so that each value
// is clamped against the ones already set. Delay is applied only when the dimension is above 1,
// and epochs only when the shift is not 0.
RqaSettings RqaAnalysis::Clamp(RqaSettings wanted, const Signal& signal) {
  const int n = signal.count();
  const RqaSettings d = DefaultRqaSettings(n);
  RqaSettings s = d;
  s.embedding.norm = wanted.embedding.norm;
  s.rescaling = wanted.rescaling;
  s.radius = wanted.radius;
  const auto move = [&](int RqaSettings::*field, RqaControl control) {
    // The comparison is with the default, not with the current s: a wanted value equal to the
    // default leaves whatever earlier moves set.
    if (wanted.*field == d.*field) return;
    s.*field = wanted.*field;
    MoveRqaControl(s, n, control);
  };
  if (wanted.embedding.dimension != d.embedding.dimension) {
    s.embedding.dimension = wanted.embedding.dimension;
    MoveRqaControl(s, n, RqaControl::Dimension);
  }
  if (wanted.embedding.delay != d.embedding.delay && s.embedding.dimension > 1) {
    s.embedding.delay = wanted.embedding.delay;
    MoveRqaControl(s, n, RqaControl::Delay);
  }
  move(&RqaSettings::firstStart, RqaControl::FirstStart);
  move(&RqaSettings::firstEnd, RqaControl::FirstEnd);
  move(&RqaSettings::shift, RqaControl::Shift);
  if (s.shift != 0) move(&RqaSettings::epochs, RqaControl::Epochs);
  move(&RqaSettings::minLine, RqaControl::Line);
  return s;
}

std::optional<Message> RqaAnalysis::Validate(const Signal& signal, const RqaSettings& s) {
  // A non-finite radius is reported first, with its own caption, before the other setting checks
  // run.
  if (!std::isfinite(s.radius))
    return Message{MessageKind::Error, kRqaRadiusText, kRqaRadiusCaption};
  if (std::string text = ValidateRqaSettings(s, signal.count()); !text.empty())
    return messages::InvalidOptionsTitle(std::move(text));
  return std::nullopt;
}

Outcome<RqaResult> RqaAnalysis::Run(const Signal& signal, const RqaSettings& s, Feedback& feedback,
                                    const OnStep<RqaStep>& onStep) {
  return GuardedRun<RqaAnalysis>(signal, s, [&]() -> Outcome<RqaResult> {
    try {
      const double work = RqaEpochWork(s);
      // The progress total is one epoch's work times the number of epochs; epoch e starts at
      // offset work * e.
      feedback.Start(work * s.epochs);
      RqaResult result;
      result.epochs.reserve(static_cast<std::size_t>(s.epochs));
      int unscaled = 0;
      for (int e = 0; e < s.epochs; ++e) {
        const auto r = ComputeRqaEpoch(signal, s, e, feedback, work * e);
        // An empty epoch result ends the run as cancelled, and the epochs already computed are
        // dropped.
        if (!r) return Outcome<RqaResult>::Canceled();
        unscaled += r->unscaled;
        result.epochs.push_back(*r);
        if (onStep) onStep({e, *r});
      }
      auto outcome = Outcome<RqaResult>::Done(std::move(result));
      if (unscaled > 0) outcome.notes.push_back(RqaUnscaledNote(unscaled));
      return outcome;
    } catch (const std::invalid_argument& e) {
      return Outcome<RqaResult>::Failed(messages::InvalidOptionsTitle(e.what()));
    }
  });
}

}  // namespace tesmar::rqa
