/*
 * Turns a stretch of the signal into delay-portrait points. Defaults and Clamp keep first, last,
 * delay and thickness inside ranges derived from the sample count. Validate makes sure the stretch
 * leaves room for two delays after the last plotted index. Run scans the stretch once for its
 * lowest and highest values, then emits one point per index, coloured by the value two delays
 * ahead. ResultFile writes the coordinates with 9 significant digits.
 */
#include "engine/views/PhaseSpace.h"

#include <algorithm>
#include <cmath>

#include "engine/views/NumberFormat.h"

namespace tesmar {

PhaseSpaceRanges PhaseSpaceRangesFor(int count) {
  PhaseSpaceRanges r;
  r.first = {1, std::max(1, count)};
  r.last = {1, std::max(1, count)};
  return r;
}

PhaseSpaceSettings PhaseSpaceAnalysis::Defaults(const Signal& signal) {
  Settings s;
  s.first = 1;
  // A series of 50000 samples opens with last = 30000 and a series of 200 with last = 200; an
  // empty series still gets 1.
  s.last = std::min(std::max(1, signal.count()), kPhaseSpaceDefaultLast);
  return s;
}

PhaseSpaceSettings PhaseSpaceAnalysis::Clamp(Settings s, const Signal& signal) {
  const PhaseSpaceRanges r = PhaseSpaceRangesFor(signal.count());
  s.first = r.first.Clamp(s.first);
  s.last = r.last.Clamp(s.last);
  s.delay = r.delay.Clamp(s.delay);
  s.thickness = r.thickness.Clamp(s.thickness);
  return s;
}

std::optional<Message> PhaseSpaceAnalysis::Validate(const Signal& signal, const Settings& s) {
  // LastIndex leaves room for x at i + 2 delay; with last 100 and delay 10 it is 79, so first must
  // be at most 79.
  if (LastIndex(s) < s.first || s.last > signal.count())
    return messages::InvalidOptionsTitle(
        "The last data point value should be greater or equal to the first data point value.");
  if (!s.visibleLines && !s.visiblePoints)
    return messages::InvalidOptionsTitle(
        "Check either <Visible Points> or <Visible lines> options, or both.");
  return std::nullopt;
}

std::uint32_t PhaseSpaceColor(int k) {
  auto channel = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  // k 0 gives white (255,255,255), k 255 yellow (255,255,0), k 510 red (255,0,0) and k 765 or more
  // black; for example k 600 gives red 165, green 0, blue 0.
  const std::uint32_t red = k <= 510 ? 255 : channel(765 - k);
  const std::uint32_t green = k <= 255 ? 255 : channel(510 - k);
  const std::uint32_t blue = channel(255 - k);
  return red << 16 | green << 8 | blue;
}

std::uint32_t PhaseSpaceColorOf(float value, float min, float range) {
  // Written as "not greater" so that a NaN range also falls through to red (k 510).
  if (!(range > 0)) return PhaseSpaceColor(510);
  const float z = (value - min) / range;
  // trunc toward zero, kept within int for any z (beyond the scale's ends the colour is the same)
  const double k = std::clamp(768.0 * static_cast<double>(z), -1.0, 1000.0);
  return PhaseSpaceColor(static_cast<int>(k));
}

Outcome<PhaseSpaceResult> PhaseSpaceAnalysis::Run(const Signal& signal, const Settings& s,
                                                  Feedback& feedback, const OnStep<Step>&) {
  return GuardedRun<PhaseSpaceAnalysis>(signal, s, [&]() -> std::optional<Result> {
    const int e = LastIndex(s), tau = s.delay;
    const int n = e - s.first + 1;
    feedback.Start(n);
    // lo and hi are taken over the x values first .. LastIndex only, while the colour comes from
    // values up to two delays later; those values can fall outside lo .. hi and are then clamped.
    float lo = signal[s.first], hi = lo;
    for (int i = s.first; i <= e; ++i) {
      lo = std::min(lo, signal[i]);
      hi = std::max(hi, signal[i]);
    }
    const float range = hi - lo;
    Result r;
    r.points.reserve(static_cast<std::size_t>(n));
    for (int i = s.first; i <= e; ++i) {
      // The feedback is polled once per 65536 indices, where cancelling and progress reporting
      // happen.
      if ((i & 0xFFFF) == 0) {
        if (feedback.Canceled()) return std::nullopt;
        feedback.SetProgress(i - s.first);
      }
      const std::uint32_t rgb =
          s.colorAsDimension ? PhaseSpaceColorOf(signal[i + 2 * tau], lo, range) : kPhaseSpaceBlue;
      r.points.push_back({signal[i], signal[i + tau], rgb});
    }
    feedback.SetProgress(n);
    return r;
  });
}

std::string PhaseSpaceAnalysis::ResultFile(const Settings&, const Result& r) {
  std::string out = "X(t),X(t+delay)\n";
  for (const PhasePoint& p : r.points)
    out += FormatGeneral(p.x, 9) + "," + FormatGeneral(p.y, 9) + "\n";
  return out;
}

}  // namespace tesmar
