/*
 * Computes the ranges, stepping and frames of a movie that cycles one plot parameter.
 * MakeMovieOrigin captures the plot a movie starts from, and MovieRangeFor turns it into a value
 * range and scroll bars for the chosen type. MovieSequence keeps From/To, the direction, the pause
 * flag and the frame state; Play sets the state and Advance moves it one step at a time, bouncing
 * at each end. Palette frames recolour a cached byte image and corridor frames grey a cached
 * colour image above the moving bound, while the other types recompute distances through
 * DrawMovieFrame. StepSweep drives one non-continuous sweep for both PlayMovieSweep and
 * MovieSweepFrameCount, which take the sequence by value, so the caller's sequence does not move.
 */
#include "engine/plot/Movie.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/views/NumberFormat.h"

namespace tesmar {

const char* const kMovieInvalidRangeText =
    "The 'From' parameters must be less than the 'To' parameter.";
const char* const kMovieInvalidRangeCaption = "Error: Invalid Range";

namespace {

// Truncation toward zero of a value that may lie outside int (a range that collapsed far below).
int Trunc(long double v) {
  // The negated comparisons send NaN to the low clamp as well. Every result lies within ±2e9, so
  // the final cast cannot overflow int.
  if (!(v > -2e9L)) return -2000000000;
  if (!(v < 2e9L)) return 2000000000;
  return static_cast<int>(v);
}

// The span of the series that each embedded vector needs beyond its index. Callers subtract it
// from the count to leave room for the embedding.
int Embed(const PlotParameters& p) {
  return p.dimension * p.delay;
}

}  // namespace

MovieOrigin MakeMovieOrigin(int count, const PlotParameters& entry, const DistanceRanges& ranges) {
  MovieOrigin o;
  o.count = count;
  o.params = entry;
  // The sum is taken in long double before narrowing. For example, xStart 101 and size 200 give cx
  // 201.
  o.cx = static_cast<float>(entry.xStart + entry.size * 0.5L);
  o.cy = static_cast<float>(entry.yStart + entry.size * 0.5L);
  o.lowerBound = ranges.lowerBound;
  o.upperBound = ranges.upperBound;
  o.openingDimension = entry.dimension;
  return o;
}

// Example: count 1000, dimension 3, delay 2, yStart 1, size 990 gives a = 1000 - 6 - 991 = 3, so
// the plot is not restricted. Size 993 gives a = 0, so it is restricted.
bool MovieRestricted(const MovieOrigin& o) {
  const PlotParameters& p = o.params;
  const int a = o.count - Embed(p) - (p.yStart + p.size);
  const int b = o.count - Embed(p) - (p.xStart + p.size);
  return a < 2 || b < 2;
}

// Palette and corridor only recolour the plot, so they are always available. Delay also needs an
// opening dimension of at least 2.
bool MovieTypeEnabled(MovieType type, const MovieOrigin& o) {
  switch (type) {
    case MovieType::Palette:
    case MovieType::Corridor:
      return true;
    case MovieType::Delay:
      return !MovieRestricted(o) && o.openingDimension > 1;
    default:
      return !MovieRestricted(o);
  }
}

// Restriction is tested first, so at most one note is returned. The dimension note appears only
// for an unrestricted origin.
std::optional<Message> MovieOpeningNote(const MovieOrigin& o) {
  if (MovieRestricted(o))
    return Message{MessageKind::Information,
                   "To enable all types of movies, first zoom into recurrence plot so that a "
                   "subset of the signal that trails the last time index of RP can used for "
                   "reconstruction.",
                   "Note: Some movies are disabled"};
  if (o.openingDimension == 1)
    return Message{MessageKind::Information,
                   "To enable 'Time delay' movie, first set embedding dimension to at least 2.",
                   "Note: 'Time delay' movie is disabled"};
  return std::nullopt;
}

MovieRange MovieRangeFor(MovieType type, const MovieOrigin& o) {
  const PlotParameters& p = o.params;
  const int n = o.count, mt = Embed(p);
  MovieRange r;
  long double max = 0;
  switch (type) {
    case MovieType::Palette:
      r.low = 1;
      r.high = 255;
      max = 255;
      break;
    case MovieType::Dimension:
    case MovieType::Delay: {
      // The smaller of the two trailing room as 32-bit floats, divided by the other parameter.
      const float a = static_cast<float>(n - mt - p.size - p.yStart);
      const float b = static_cast<float>(n - mt - p.size - p.xStart);
      const int divisor = type == MovieType::Dimension ? p.delay : p.dimension;
      float high = static_cast<float>(static_cast<long double>(std::min(a, b)) / divisor);
      // Flooring high at 1 makes max 0, so a range with no room collapses instead of going
      // negative.
      if (high < 1) high = 1;
      r.low = 1;
      r.high = high;
      max = Trunc(static_cast<long double>(high) - 1);
      break;
    }
    case MovieType::TimeIndex: {
      // The start may reach n - mt - size. Example: n 1000, mt 6, size 400 gives high 594 and a
      // scroll maximum of 593.
      const int high = std::max(n - mt - p.size, 1);
      r.low = 1;
      r.high = static_cast<float>(high);
      max = high - 1;
      break;
    }
    case MovieType::MatrixSize: {
      // The largest size centred on c is twice the smaller distance to the upper limit n - mt and
      // to mt below. Example: n 1000, mt 6, c 201 gives up 1598 and down 390, so the result is
      // 390.
      auto room = [&](float c) {
        const float up = static_cast<float>((n - mt - static_cast<long double>(c)) * 2);
        const float down = static_cast<float>((static_cast<long double>(c) - mt) * 2);
        return Trunc(std::min(up, down));
      };
      const int high = std::min(room(o.cx), room(o.cy));
      r.low = 5;
      r.high = static_cast<float>(high);
      max = static_cast<long double>(high) - 6;
      break;
    }
    case MovieType::Corridor:
      r.low = o.lowerBound;
      r.high = o.upperBound;
      // The corridor always gets 99 scroll steps between the entry's lower and upper bounds.
      max = 99;
      break;
  }
  // A non-positive max marks the range collapsed. Both bars then pin to 0, and SetValues reads
  // From and To as low.
  if (max <= 0) {
    r.collapsed = true;
    r.scrollMax = 0;
    r.largeChange = 0;
    return r;
  }
  r.scrollMax = static_cast<int>(max);
  // The large change is a quarter of the maximum, truncated. For example, a maximum of 245 gives
  // 61.
  r.largeChange = static_cast<int>(r.scrollMax * 0.25);
  return r;
}

// Maps positions linearly, so 0 gives low and scrollMax gives high. Palette example: low 1, high
// 255, scrollMax 255, position 128 gives 128 × 254 / 255 + 1 ≈ 128.498.
float MovieScrollValue(const MovieRange& r, int position) {
  if (r.collapsed || r.scrollMax <= 0) return r.low;
  return static_cast<float>(position * (static_cast<long double>(r.high) - r.low) / r.scrollMax +
                            r.low);
}

std::string MovieValueText(MovieType type, float value) {
  // Non-corridor values go through Trunc, so a float beyond the int range prints as ±2000000000.
  if (type == MovieType::Corridor) return FormatGeneral(value);
  return std::to_string(Trunc(value));
}

// Resets both bars to the full width of the new type's range. The frame restarts from the origin's
// parameters and view.
void MovieSequence::Choose(MovieType type, const MovieOrigin& origin) {
  type_ = type;
  origin_ = origin;
  pauseFlag_ = false;
  range_ = MovieRangeFor(type, origin);
  fromPos_ = 0;
  toPos_ = range_.scrollMax;
  from_ = MovieScrollValue(range_, fromPos_);
  to_ = MovieScrollValue(range_, toPos_);
  // The palette offset survives the reset of the frame, so the palette position carries over
  // between types and openings.
  const int offset = frame_.paletteOffset;
  frame_ = {};
  frame_.paletteOffset = offset;
  frame_.params = origin.params;
  frame_.view = {origin.params.xStart, origin.params.yStart, origin.params.size};
  frame_.lowerBound = origin.lowerBound;
  frame_.upperBound = origin.upperBound;
}

void MovieSequence::SetFromPosition(int position) {
  pauseFlag_ = false;
  // Positions are clamped to the bar's 0..scrollMax.
  fromPos_ = std::clamp(position, 0, range_.scrollMax);
  from_ = MovieScrollValue(range_, fromPos_);
}

void MovieSequence::SetToPosition(int position) {
  pauseFlag_ = false;
  toPos_ = std::clamp(position, 0, range_.scrollMax);
  to_ = MovieScrollValue(range_, toPos_);
}

void MovieSequence::SetValues(float from, float to) {
  pauseFlag_ = false;
  // On a collapsed range both values become low, so From equals To and Play refuses.
  auto clamp = [&](float v) {
    if (range_.collapsed) return range_.low;
    return std::min(std::max(v, range_.low), range_.high);
  };
  from_ = clamp(from);
  to_ = clamp(to);
}

// A paused movie returns true without touching the frame. Only a fresh start writes the truncated
// From into the cycled parameter.
bool MovieSequence::Play() {
  if (from_ >= to_) return false;
  if (pauseFlag_) return true;
  const int start = Trunc(from_);
  switch (type_) {
    case MovieType::Palette:
      frame_.paletteOffset = start;
      break;
    case MovieType::Dimension:
      frame_.params.dimension = start;
      break;
    case MovieType::Delay:
      frame_.params.delay = start;
      break;
    case MovieType::TimeIndex:
      frame_.view.xStart = frame_.view.yStart = start;
      break;
    case MovieType::MatrixSize:
      frame_.view.size = start;
      // The matrix-size movie starts centred on the middle of the series. For example, count 1000
      // and start 5 give starts of 500 - 2 = 498.
      frame_.view.xStart = frame_.view.yStart = origin_.count / 2 - start / 2;
      break;
    case MovieType::Corridor:
      // The corridor starts with its upper bound at From (untruncated) and its lower bound at the
      // range's low, which is the origin's lower bound.
      frame_.upperBound = from_;
      frame_.lowerBound = range_.low;
      break;
  }
  return true;
}

float MovieSequence::StepSize(int speed) const {
  // The corridor step is a fixed fraction of the span: speed × (To − From) / 38. For example, a
  // span of 3.8 at speed 3 gives 0.3.
  if (type_ == MovieType::Corridor)
    return static_cast<float>(speed * (static_cast<long double>(to_) - from_) /
                              ((kMovieSpeedMax - kMovieSpeedMin) * 2));
  // Other types step by the speed, capped at half the span and never below 1. For example, From 1,
  // To 5, speed 3 gives half 2, so the step is 2.
  float s = static_cast<float>(speed);
  const long double half = (static_cast<long double>(to_) - from_) * 0.5L;
  if (half < s) s = static_cast<float>(half);
  if (s < 1) s = 1;
  return s;
}

// Reads the cycled parameter back from the frame, which is the value Advance reports as shown.
double MovieSequence::Value() const {
  switch (type_) {
    case MovieType::Palette:
      return frame_.paletteOffset;
    case MovieType::Dimension:
      return frame_.params.dimension;
    case MovieType::Delay:
      return frame_.params.delay;
    case MovieType::TimeIndex:
      return frame_.view.xStart;
    case MovieType::MatrixSize:
      return frame_.view.size;
    case MovieType::Corridor:
      return frame_.upperBound;
  }
  // Reached only for a value outside the enumerators.
  return 0;
}

MovieSequence::Step MovieSequence::Advance(int speed, bool continuous) {
  Step step;
  // Recorded before moving, so the caller knows which value the frame it just drew stood for.
  step.shown = Value();
  const float s = StepSize(speed);
  const int sign = forward_ ? 1 : -1;
  // The bounce of every type: past To it turns back at To, below From forward at From; the second
  // test sees the value the first may have set. Returns whether the value was set to a bound.
  auto bounce = [&](auto& v, auto atTo, auto atFrom) {
    bool bounded = false;
    if (v > to_) {
      // Continuous play never pauses here. A pause, once set in a step, stays set through the
      // second test.
      step.paused = step.paused || !continuous;
      forward_ = false;
      // Example: From 1, To 10, value 9 stepping forward by 3 reaches 12, is set back to 10, and
      // turns backward.
      v = atTo;
      bounded = true;
    }
    if (v < from_) {
      step.paused = step.paused || !continuous;
      forward_ = true;
      v = atFrom;
      bounded = true;
    }
    return bounded;
  };
  auto integer = [&](int& v) {
    // The value moves by the float step in long double and is truncated, so a step of 2.7 moves an
    // integer parameter by 2.
    v = Trunc(v + sign * static_cast<long double>(s));
    return bounce(v, Trunc(to_), Trunc(from_));
  };
  switch (type_) {
    case MovieType::Palette:
      integer(frame_.paletteOffset);
      break;
    case MovieType::Dimension:
      integer(frame_.params.dimension);
      break;
    case MovieType::Delay:
      integer(frame_.params.delay);
      break;
    case MovieType::TimeIndex: {
      // Both starts move together; the horizontal one is tested and both take the bound.
      ViewRequest& v = frame_.view;
      // yStart moves on its own and is overwritten with xStart only when xStart hit a bound.
      v.yStart = Trunc(v.yStart + sign * static_cast<long double>(s));
      if (integer(v.xStart)) v.yStart = v.xStart;
      break;
    }
    case MovieType::MatrixSize: {
      // The view grows or shrinks by whole steps on both sides; at a bound it is centred again on
      // the centre the view had when the movie screen opened.
      ViewRequest& v = frame_.view;
      // The step is truncated once; each start moves by k and the size by 2k. For example, k 3
      // growing subtracts 3 from both starts and adds 6 to the size.
      const int k = Trunc(s);
      v.xStart -= sign * k;
      v.yStart -= sign * k;
      v.size += sign * 2 * k;
      if (bounce(v.size, Trunc(to_), Trunc(from_))) {
        // Example: cx 201 and a bounded size of 10 give xStart Trunc(196) = 196.
        v.xStart = Trunc(origin_.cx - v.size * 0.5L);
        v.yStart = Trunc(origin_.cy - v.size * 0.5L);
      }
      break;
    }
    case MovieType::Corridor: {
      float& u = frame_.upperBound;
      const float before = u;
      u = static_cast<float>(u + sign * static_cast<long double>(s));
      // A step too small to change a large bound would stall the movie for ever: move it by the
      // least amount a 32-bit float can.
      if (u == before) u = std::nextafter(u, forward_ ? HUGE_VALF : -HUGE_VALF);
      bounce(u, to_, from_);
      break;
    }
  }
  // Keeping the pause in the sequence makes the next Play resume from this frame rather than
  // restart at From.
  if (step.paused) pauseFlag_ = true;
  return step;
}

std::vector<std::uint8_t> ColorIndexImage(const RecurrencePlot& plot, const PlotParameters& p) {
  const DistanceRanges& r = plot.ranges();
  // Between-bounds mapping measures colour from the corridor's lower bound. The other modes use
  // the global or local minimum.
  const long double base = p.mappingMode == MapGlobal  ? r.globalMin
                           : p.mappingMode == MapLocal ? r.localMin
                                                       : r.lowerBound;
  const long double scale = r.colorScale;
  const std::vector<float>& d = plot.matrix().values();
  std::vector<std::uint8_t> image(d.size());
  for (std::size_t k = 0; k < d.size(); ++k) {
    // Example: distance 3.0, base 0.5, scale 127 gives 317.5. That truncates to 317, stored as 61.
    const long double v = (static_cast<long double>(d[k]) - base) * scale;
    // Modulo 256 of the truncated index, negative ones included (their two's complement byte).
    const long long t = std::isfinite(static_cast<double>(v)) && std::fabs(v) < 9e18L
                            ? static_cast<long long>(v)
                            : 0;
    // Non-finite values and those of magnitude 9e18 or more take index 0. A negative index such as
    // -3 becomes 253.
    image[k] = static_cast<std::uint8_t>(static_cast<unsigned long long>(t) & 0xFFu);
  }
  return image;
}

namespace {

// Writes the packed colour (0xRRGGBB) of every cell k = i * side + j of the plot into the raster
// at column i of row j, in blocks of columns: the cells are read along i's rows and the raster
// written along rows of j.
template <class ColourAt>
void WriteCells(Raster& raster, ColourAt colourAt) {
  // Raster rows start every stride bytes. The three bytes of each pixel are written low byte
  // first, so the packed blue lands first.
  std::uint8_t* bytes = raster.data();
  const int stride = raster.stride();
  // Blocks of 16 columns keep reads within 16 rows of the matrix while each raster row is written
  // in short runs.
  constexpr int kBlock = 16;
  for (int i0 = 0; i0 < kPlotSide; i0 += kBlock) {
    const int i1 = std::min(i0 + kBlock, kPlotSide);
    for (int j = 0; j < kPlotSide; ++j) {
      std::uint8_t* row = bytes + static_cast<std::size_t>(j) * stride;
      for (int i = i0; i < i1; ++i) {
        const std::uint32_t c = colourAt(static_cast<std::size_t>(i) * kPlotSide + j);
        row[3 * i] = static_cast<std::uint8_t>(c);
        row[3 * i + 1] = static_cast<std::uint8_t>(c >> 8);
        row[3 * i + 2] = static_cast<std::uint8_t>(c >> 16);
      }
    }
  }
}

}  // namespace

void DrawPaletteFrame(const std::vector<std::uint8_t>& image, int offset, const ColorTable& table,
                      Raster& raster) {
  // Each pixel's three bytes packed in one word: copying a 3-byte colour through memory stalls.
  std::array<std::uint32_t, 256> cycle;
  // Entry k of the cycle is table[(k + offset) mod 256]. With offset 10, index 250 shows table[4];
  // a negative offset wraps too, so -1 sends index 0 to table[255].
  for (int k = 0; k < 256; ++k) {
    const Rgb c = table[static_cast<std::size_t>((k + offset) & 0xFF)];
    cycle[static_cast<std::size_t>(k)] = c.b | c.g << 8 | c.r << 16;
  }
  const std::uint8_t* src = image.data();
  WriteCells(raster, [&](std::size_t k) { return cycle[src[k]]; });
}

std::vector<std::uint32_t> CorridorColours(const RecurrencePlot& plot, const PlotParameters& shown,
                                           const ColorTable& table) {
  // Works on a copy, so the caller's plot keeps its corridor. Opening the upper bound gives every
  // pixel at or above the lower bound its colour.
  RecurrencePlot open = plot;
  open.SetCorridor(plot.ranges().lowerBound, HUGE_VALF);
  Raster colours(kPlotSide, kPlotSide);
  open.DrawRecurrencePlot(shown, table, colours);
  std::vector<std::uint32_t> packed(static_cast<std::size_t>(kPlotSide) * kPlotSide);
  for (int i = 0; i < kPlotSide; ++i)
    for (int j = 0; j < kPlotSide; ++j) {
      const Rgb c = colours.Get(i, j);
      // Packed in the distance matrix's order i × side + j, which is the order DrawCorridorFrame
      // reads distances in.
      packed[static_cast<std::size_t>(i) * kPlotSide + j] = c.b | c.g << 8 | c.r << 16;
    }
  return packed;
}

void DrawCorridorFrame(const std::vector<std::uint32_t>& colours, const DistanceMatrix& d,
                       float upper, Raster& raster) {
  constexpr std::uint32_t grey = kOutsideGrey.b | kOutsideGrey.g << 8 | kOutsideGrey.r << 16;
  const std::uint32_t* from = colours.data();
  const float* dist = d.values().data();
  // A cell keeps its cached colour when its distance is at or below the frame's bound, otherwise
  // it is grey. A NaN distance fails the test and is grey.
  WriteCells(raster, [&](std::size_t k) { return dist[k] <= upper ? from[k] : grey; });
}

bool DrawMovieFrame(MovieType type, const Signal& signal, const MovieFrameState& state,
                    RecurrencePlot& plot, const ColorTable& table, Raster& raster,
                    PlotParameters* shown) {
  PlotParameters p = state.params;
  // The corridor movie only moves the bounds; the distances already in the plot are drawn again.
  if (type == MovieType::Corridor) {
    plot.SetCorridor(state.lowerBound, state.upperBound);
  } else if (plot.CalculateDistances(signal, p, state.view, true) != DistanceOutcome::Done) {
    // A failed distance computation returns before drawing, leaving the raster as it was.
    return false;
  }
  plot.DrawRecurrencePlot(p, table, raster);
  if (shown) *shown = p;
  return true;
}

namespace {

// Steps m through the sweep from a fresh start, atFrame(k) seeing m at frame k, until the frame
// where it pauses or until atFrame returns false. False when From is not below To.
bool StepSweep(MovieSequence& m, int speed, const std::function<bool(int)>& atFrame) {
  // Clearing the pause and facing forward makes Play a fresh start at From, whatever state the
  // copy arrived in.
  m.ClearPause();
  m.setForward(true);
  if (!m.Play()) return false;
  if (!atFrame(0)) return true;
  for (int k = 1;; ++k) {
    // Play is non-continuous, so the first bounce pauses. The frame at that bound is still passed
    // to atFrame before the loop ends.
    const bool paused = m.Advance(speed, false).paused;
    if (!atFrame(k) || paused) return true;
  }
}

}  // namespace

bool PlayMovieSweep(MovieSequence m, const Signal& signal, RecurrencePlot plot,
                    const PlotParameters& shown, const ColorTable& table, int speed,
                    const std::function<bool(int, double, const Raster&)>& onFrame) {
  // The caches are built once from the plot shown, before any step. The plot is a copy, so drawing
  // frames leaves the caller's plot alone.
  const std::vector<std::uint8_t> indexImage =
      m.type() == MovieType::Palette ? ColorIndexImage(plot, shown) : std::vector<std::uint8_t>{};
  const std::vector<std::uint32_t> corridor = m.type() == MovieType::Corridor
                                                  ? CorridorColours(plot, shown, table)
                                                  : std::vector<std::uint32_t>{};
  Raster raster(kPlotSide, kPlotSide);
  return StepSweep(m, speed, [&](int k) {
    if (m.type() == MovieType::Palette)
      DrawPaletteFrame(indexImage, m.frame().paletteOffset, table, raster);
    else if (m.type() == MovieType::Corridor)
      DrawCorridorFrame(corridor, plot.matrix(), m.frame().upperBound, raster);
    else
      DrawMovieFrame(m.type(), signal, m.frame(), plot, table, raster);
    // The value reported is the parameter this frame was drawn with, since Advance runs only after
    // the callback.
    return onFrame(k, m.Value(), raster);
  });
}

int MovieSweepFrameCount(MovieSequence m, int speed) {
  int frames = 0;
  StepSweep(m, speed, [&](int k) {
    // Each frame overwrites the count with its index plus one. The count stays 0 when Play
    // refuses.
    frames = k + 1;
    return true;
  });
  return frames;
}

std::string MovieSizeText(double bytes) {
  char text[32];
  // Below a million bytes the kilobytes round up, so 539,200 bytes read 540 kB. Megabytes round to
  // nearest and gigabytes keep one decimal.
  if (bytes < 1e6)
    std::snprintf(text, sizeof text, "%.0f kB", std::ceil(bytes / 1e3));
  else if (bytes < 1e9)
    std::snprintf(text, sizeof text, "%.0f MB", std::round(bytes / 1e6));
  else
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
  return text;
}

}  // namespace tesmar
