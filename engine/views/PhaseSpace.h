#pragma once
// The two-dimensional delay portrait of a stretch of the series: the points (x_i, x_{i+tau}),
// each optionally coloured by the third coordinate x_{i+2 tau} on a white-yellow-red-black
// scale, so that the picture shows a third dimension.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/input/Signal.h"

namespace tesmar {

struct PhaseSpaceSettings {
  int first = 1, last = 1;  // the stretch, 1-based
  int delay = 1;
  int thickness = 1;  // marker size and line width in pixels
  bool visiblePoints = true;
  bool visibleLines = false;
  bool realTime = false;  // drawn point by point as it is computed
  bool colorAsDimension = true;
};

struct PhaseSpaceRanges {
  IntRange first, last, delay{1, 500}, thickness{1, 20};
};
PhaseSpaceRanges PhaseSpaceRangesFor(int count);

// The default last point, so that a long series opens with a portrait drawn at once.
inline constexpr int kPhaseSpaceDefaultLast = 30000;

struct PhasePoint {
  float x = 0, y = 0;
  std::uint32_t rgb = 0;  // 0xRRGGBB
};

struct PhaseSpaceResult {
  std::vector<PhasePoint> points;  // in the order drawn
};

// The colour of k = trunc(768 z): white at 0, yellow at 255, red at 510, black from 765; a k
// below 0 is white.
std::uint32_t PhaseSpaceColor(int k);
// The colour of a third coordinate z between min (white) and min + range (black), in single
// precision; values outside are clamped. A range of 0 (a flat stretch) gives the middle of the
// scale, red, so that the points stay visible on the white plot.
std::uint32_t PhaseSpaceColorOf(float value, float min, float range);

inline constexpr std::uint32_t kPhaseSpaceBlue = 0x0000FF;

struct PhaseSpaceAnalysis {
  using Settings = PhaseSpaceSettings;
  using Result = PhaseSpaceResult;
  struct Step {};
  static Settings Defaults(const Signal& signal);
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  // "X(t),X(t+delay)" and one line per point: the portrait's coordinates.
  static std::string ResultFile(const Settings& s, const Result& r);
  // The last point index i of the portrait: last - 2 delay - 1.
  static int LastIndex(const Settings& s) { return s.last - 2 * s.delay - 1; }
};

}  // namespace tesmar
