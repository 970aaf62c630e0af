/*
 * Computes the recurrence plot of one view. CalculateDistances clamps the requested view into the
 * parameters and samples N indices per axis. It fills the distance matrix, scans it for the local
 * range, and takes the global range from GlobalRange, which caches it per series generation,
 * dimension, delay and norm. From these it derives the threshold corridor, the colour scale and
 * the label texts. DrawRecurrencePlot turns the matrix into pixels using those ranges, so it must
 * follow a CalculateDistances with the same parameters. ColorIndex is the extended-precision
 * definition of a distance's colour entry, which the drawing loop falls back on near integer
 * boundaries.
 */
#include "engine/plot/RecurrencePlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/analysis/FloatRange.h"
#include "engine/platform/ThreadPolicy.h"
#include "engine/views/NumberFormat.h"

namespace tesmar {

namespace {

// N is both the plot side and the number of samples per axis. The steps divide by N - 1 (422), so
// sample 0 falls on the start and sample N - 1 near start + size - 1. For example, size 423 at
// start 1 gives step 1 and indices 1..423.
constexpr int N = kPlotSide;
// Starting values of every range scan: the minimum is lowered from 1e6 and the maximum raised from
// -1e6.
constexpr float kRangeStartMin = 1000000.0f;
constexpr float kRangeStartMax = -1000000.0f;

// Sample index trunc(start + k * step) with the sum in extended precision.
std::array<int, N> SampleIndices(long double start, float step) {
  // The step stays the float it was passed as; only the product and sum are widened, so the
  // indices carry the float rounding of step.
  std::array<int, N> idx;
  for (int k = 0; k < N; ++k) idx[k] = static_cast<int>(start + static_cast<long double>(k) * step);
  return idx;
}

// The separator comes from setDecimalPoint, so the window and the result files can use different
// ones.
std::string LabelText(long double v, char point) {
  return FormatFixed(v, 5, 2, point);
}

}  // namespace

// The size starts at the full count and is cut down by CalculateDistances until the last vector
// fits the series.
PlotParameters DefaultPlotParameters(int count, int defaultMap) {
  PlotParameters p;
  p.size = count;  // N - f with f = 0; the view check clamps it to N - 1
  p.colorMapIndex = defaultMap;
  return p;
}

// With 3 values the clamped default size is at most 3 - 1 - f <= 2, below the interactive minimum
// of 3. With 4 values, dimension 1 gives size 3.
bool CanShowSeries(int count) {
  return count >= 4;
}

// A count of zero leaves both bounds untouched.
void UpdateRange(const float* v, std::size_t n, float& least, float& most) {
  for (std::size_t k = 0; k < n; ++k) {
    if (v[k] < least)
      least = v[k];
    else if (v[k] > most)
      most = v[k];
  }
}

// Returns at once when the cached key matches, so zooming and re-centring reuse the range.
// Otherwise it samples all v delay vectors on the same N-point grid from index 1 and scans the
// whole scratch matrix.
void RecurrencePlot::GlobalRange(const Signal& signal, const PlotParameters& params) {
  const GlobalKey key{signal.generation(), params.dimension, params.delay, params.norm};
  if (globalValid_ && key == globalKey_) return;
  // v is the number of delay vectors. For example, 1000 values with dimension 3 and delay 2 give f
  // = 4, v = 996 and a step of 995 / 422, about 2.358.
  const int v = signal.count() - (params.dimension - 1) * params.delay;
  const float step = static_cast<float>((v - 1) / 422.0L);
  // trunc(k * step + 1): the same as a start of 1 added last.
  std::array<int, N> idx;
  for (int k = 0; k < N; ++k) idx[k] = static_cast<int>(static_cast<long double>(k) * step + 1);
  // One N * N buffer per thread, allocated once and reused. UpdateRange then scans it whole.
  thread_local std::vector<float> scratch(static_cast<std::size_t>(N) * N);
  FillDistances(signal.values(), idx.data(), idx.data(), params.norm, params.dimension,
                params.delay, scratch.data());
  // Reset before the scan so no earlier series' range survives into this one.
  ranges_.globalMin = kRangeStartMin;
  ranges_.globalMax = kRangeStartMax;
  UpdateRange(scratch.data(), scratch.size(), ranges_.globalMin, ranges_.globalMax);
  // The key and the valid flag are set only after a complete scan.
  globalKey_ = key;
  globalValid_ = true;
}

DistanceOutcome RecurrencePlot::CalculateDistances(const Signal& signal, PlotParameters& p,
                                                   const ViewRequest& request, bool movieMode,
                                                   Platform* pump) {
  // Starts and sizes come from the user: they are added in 64 bits, where no sum of them wraps.
  using Wide = long long;
  const Wide n = signal.count();
  const Wide f = Wide{p.dimension - 1} * p.delay;
  Wide size = request.size;
  // Starts below 1 are raised to 1 and written back into p, so the caller sees the view actually
  // drawn.
  p.xStart = std::max(request.xStart, 1);
  p.yStart = std::max(request.yStart, 1);
  const Wide x = p.xStart, y = p.yStart;

  // Only interactive views cut the size to the series and update the zoom controls. Movie mode
  // keeps its size and relies on the bounds check below.
  if (!movieMode) {
    view_.zoomOutEnabled = true;
    view_.zoomInEnabled = size > 5;
    // Cut so the last vector fits. For example, with n = 1000, f = 4 and x = 1, a request of 2000
    // becomes 995, whose last index 1 + 994 + 4 = 999 lies in the series.
    if (size + x + f >= n) size = n - x - f;
    if (size + y + f >= n) size = n - y - f;
    // The size n - f - 1 (995 in the example) covers every vector from start 1, so there is
    // nothing left to zoom out to.
    if (n - f == size + 1) view_.zoomOutEnabled = false;
  }
  // Saturated to [-1, INT_MAX] so a negative or huge 64-bit size still fits the int field. The
  // checks below use the unsaturated value.
  p.size = static_cast<int>(std::clamp<Wide>(size, -1, std::numeric_limits<int>::max()));
  // Interactive views need at least 3 indices per axis; movie mode needs only 1.
  if (!movieMode && size < 3) return DistanceOutcome::InvalidView;
  // A view whose vectors would run past the series is never computed, whatever the caller asked.
  if (size < 1 || x + size - 1 + f > n || y + size - 1 + f > n || n - f < 1)
    return DistanceOutcome::InvalidView;

  // The sampling step for the clamped size: sizes below 423 repeat indices, larger ones skip some.
  const float s = static_cast<float>((p.size - 1) / 422.0L);
  const auto xs = SampleIndices(p.xStart, s);
  const auto ys = SampleIndices(p.yStart, s);
  float* d = matrix_.row(0);
  FillDistances(signal.values(), xs.data(), ys.data(), p.norm, p.dimension, p.delay, d);
  ranges_.localMin = kRangeStartMin;
  ranges_.localMax = kRangeStartMax;
  // The rows are scanned one at a time so pending messages can be handled between rows of a long
  // computation.
  for (int i = 0; i < N; ++i) {
    if (pump) pump->ProcessPendingMessages();
    UpdateRange(matrix_.row(i), N, ranges_.localMin, ranges_.localMax);
  }

  // Needed even for local bounds, because the global mapping mode and the finite check below read
  // the global range.
  GlobalRange(signal, p);
  RequireFinite(ranges_.localMax, "The distance between two delay vectors");
  RequireFinite(ranges_.globalMax, "The distance between two delay vectors");

  const bool global = p.boundsMode == BoundsGlobal;
  const long double lo = global ? ranges_.globalMin : ranges_.localMin;
  const long double hi = global ? ranges_.globalMax : ranges_.localMax;
  // The bounds are steps of 5% of the chosen range above its minimum, computed in long double and
  // rounded to float once. For example, lo = 0 and hi = 2 with lowerStep 2 and upperStep 20 give a
  // corridor from 0.2 to 2.0.
  ranges_.lowerBound = static_cast<float>(lo + p.lowerStep * 0.05L * (hi - lo));
  ranges_.upperBound = static_cast<float>(lo + p.upperStep * 0.05L * (hi - lo));

  // Movie mode stops here; the colour scale and labels keep their previous values.
  if (movieMode) return DistanceOutcome::Done;
  // The mapping range defaults to the local one. DrawRecurrencePlot must choose the same base for
  // each mode.
  float mlo = ranges_.localMin, mhi = ranges_.localMax;
  if (p.mappingMode == MapGlobal) {
    mlo = ranges_.globalMin;
    mhi = ranges_.globalMax;
  } else if (p.mappingMode == MapBetweenBounds) {
    mlo = ranges_.lowerBound;
    mhi = ranges_.upperBound;
  }
  // A flat range gets scale 1 so nothing is divided by zero. Otherwise, for example, colorCount
  // 256 over 0.5..2.5 gives 128 entries per unit.
  const bool flat = mhi == mlo;
  // A range of a few subnormals would make the scale itself overflow.
  ranges_.colorScale = RequireFinite(
      flat ? 1.0f : static_cast<float>(p.colorCount / (static_cast<long double>(mhi) - mlo)),
      "The colour scale of the distance range");
  // The labels are refreshed except for a flat corridor mapping, which keeps the previous texts.
  // In the example above the mean label is 1.5.
  if (!flat || p.mappingMode != MapBetweenBounds) {
    labels_.min = LabelText(mlo, decimalPoint_);
    labels_.max = LabelText(mhi, decimalPoint_);
    labels_.mean = LabelText(mlo + (static_cast<long double>(mhi) - mlo) * 0.5L, decimalPoint_);
  }
  return DistanceOutcome::Done;
}

// Because the lower test is written as !(v >= lower), a NaN distance falls outside and gets -1.
// Example with base 0.5, scale 128 and colorCount 256: v = 1.0 gives k = 64, and v = 2.5 gives
// 256, clamped to 255.
int ColorIndex(float v, float base, const DistanceRanges& r, int colorCount) {
  if (v > r.upperBound || !(v >= r.lowerBound)) return -1;
  const long double k = (static_cast<long double>(v) - base) * r.colorScale;
  if (!(k >= 0)) return 0;  // the corridor keeps v at or above the base; guard a stale scale
  if (k >= colorCount - 1) return colorCount - 1;
  return static_cast<int>(k);
}

void RecurrencePlot::DrawRecurrencePlot(const PlotParameters& p, const ColorTable& table,
                                        Raster& raster) const {
  // The base is the bottom of the mapping range chosen in CalculateDistances: the global or local
  // minimum, or else the corridor's lower bound.
  const float base = p.mappingMode == MapGlobal  ? ranges_.globalMin
                     : p.mappingMode == MapLocal ? ranges_.localMin
                                                 : ranges_.lowerBound;
  const DistanceRanges r = ranges_;
  const int colorCount = p.colorCount;
  // Double copies for the fast path; ColorIndex stays the long double definition.
  const double dBase = base, dScale = r.colorScale;
  std::uint8_t* bytes = raster.data();
  const int stride = raster.stride();
  // Blocks of columns: the matrix is read along rows of i, the raster written along rows of j.
  constexpr int kBlock = 16;
#pragma omp parallel for schedule(static) if (WorthThreads(double(N) * N))
  // Each thread owns whole blocks of 16 columns i, so no two threads write the same bytes. Raster
  // rows j count from the bottom, so j = 0 is drawn lowest.
  for (int i0 = 0; i0 < N; i0 += kBlock) {
    const int i1 = std::min(i0 + kBlock, N);
    for (int j = 0; j < N; ++j) {
      std::uint8_t* row = bytes + static_cast<std::size_t>(j) * stride;
      for (int i = i0; i < i1; ++i) {
        const float v = matrix_.at(i, j);
        // A NaN distance fails both comparisons and stays grey, as ColorIndex would decide.
        Rgb c = kOutsideGrey;
        if (v <= r.upperBound && v >= r.lowerBound) {
          // Double precision decides unless the product lies too near an integer to be sure;
          // then the extended-precision definition decides.
          const double k = (static_cast<double>(v) - dBase) * dScale;
          int index;
          if (k >= 0 && k < colorCount) {
            const int ki = static_cast<int>(k);  // k is in range: a plain truncation
            const double frac = k - ki;
            // The tiny absolute term still leaves a margin at k = 0, so an exact base value also
            // goes to ColorIndex.
            const double margin = k * 1e-12 + 1e-300;
            index = (frac < margin || 1 - frac < margin) ? ColorIndex(v, base, r, colorCount)
                                                         : std::min(ki, colorCount - 1);
          } else {
            // Below the base or at the top, the long double definition clamps to entry 0 or to the
            // last entry.
            index = ColorIndex(v, base, r, colorCount);
          }
          c = table[static_cast<std::size_t>(index)];
        }
        // Bytes are written in the raster's blue, green, red order.
        row[3 * i] = c.b;
        row[3 * i + 1] = c.g;
        row[3 * i + 2] = c.r;
      }
    }
  }
}

}  // namespace tesmar

namespace tesmar {
const char* const kSeriesTooShortText =
    "This series is too short for a recurrence plot: at least 4 data points are needed.";
}  // namespace tesmar
