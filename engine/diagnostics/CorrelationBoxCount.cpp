#include "engine/diagnostics/CorrelationBoxCount.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/platform/TargetClones.h"
#include "engine/platform/ThreadPolicy.h"

// The box grid of the classic correlation-sum programs (Grassberger; Schreiber, "Efficient
// neighbor searching in nonlinear time series analysis", 1995): vectors of dimension 2 and up are
// sorted into square cells of the first two delay coordinates, at least as wide as the largest
// radius counted, so a pair closer than that radius lies in one cell or in two neighbouring
// ones. Dimension 1 needs no grid: on the sorted values the pairs of each value within a radius
// follow it, and with every later start paired (speed 1) a binary search counts them. Each pair
// found is binned exactly as the pass over all pairs bins it (the same double distance divided
// by the same width), so the counts below the radius are the same.

namespace tesmar::diagnostics {

namespace {

// A radius a hair above K widths keeps every pair whose distance / width truncates below K, and
// cells a hair wider still keep the pairs within it in neighbouring cells despite rounding.
constexpr double kSlack = 1 + 1e-9;
constexpr int kMaxCellsPerAxis = 1024;  // a far outlier widens the cells, never the grid
// Points between two progress reports: at least kBlock, and few enough reports that a team of
// threads seldom waits at their barriers on a busy machine.
constexpr int kBlock = 256;
constexpr int kReports = 64;
// Cost of one candidate pair of the grid, in the units of one pair and dimension of the pass
// over all pairs (its scattered histogram update): a fixed part and one per bin counted, as
// measured by bench_cd.
constexpr double kCandidateCost = 1.5;
constexpr double kCandidateBinCost = 0.15;
constexpr double kMargin = 4;

int Bin(double d, double width) {
  const double q = d / width;
  return static_cast<int>(q < kCdBins - 1 ? q : kCdBins - 1.0);
}

struct Grid {
  int points = 0;          // starts 1..points
  int dims = 0;            // components stored per vector
  int nx = 0, ny = 0;      // cells per axis
  std::vector<int> first;  // first position of each cell (nx * ny + 1)
  std::vector<int> start;  // the start of the vector at each position
  std::vector<int> cell;   // the cell of each position
  // Component c of the vector at position q is coord[c * points + q]; 0 past the series' end.
  std::vector<float> coord;
};

Grid MakeGrid(const CdFrame& f, int points, double width) {
  Grid g;
  g.points = points;
  g.dims = f.s.maxDimension;
  const int tau = f.s.delay;
  double lo[2] = {f.x[1], f.x[1 + tau]}, hi[2] = {lo[0], lo[1]};
  for (std::int64_t k = 1; k <= points; ++k)
    for (int a = 0; a < 2; ++a) {
      lo[a] = std::min<double>(lo[a], f.x[k + a * tau]);
      hi[a] = std::max<double>(hi[a], f.x[k + a * tau]);
    }
  double side = width * kSlack;
  for (int a = 0; a < 2; ++a) side = std::max(side, (hi[a] - lo[a]) / kMaxCellsPerAxis);
  g.nx = static_cast<int>((hi[0] - lo[0]) / side) + 1;
  g.ny = static_cast<int>((hi[1] - lo[1]) / side) + 1;
  const auto axis = [&](double v, int a, int cells) {
    return std::min(cells - 1, static_cast<int>((v - lo[a]) / side));
  };
  std::vector<int> home(static_cast<std::size_t>(points) + 1);
  g.first.assign(static_cast<std::size_t>(g.nx) * g.ny + 1, 0);
  for (std::int64_t k = 1; k <= points; ++k) {
    home[k] = axis(f.x[k + tau], 1, g.ny) * g.nx + axis(f.x[k], 0, g.nx);
    ++g.first[static_cast<std::size_t>(home[k]) + 1];
  }
  for (std::size_t c = 1; c < g.first.size(); ++c) g.first[c] += g.first[c - 1];
  g.start.resize(static_cast<std::size_t>(points));
  g.cell.resize(g.start.size());
  g.coord.assign(g.start.size() * g.dims, 0.0f);
  const std::size_t stride = g.start.size();
  std::vector<int> next(g.first.begin(), g.first.end() - 1);
  for (std::int64_t k = 1; k <= points; ++k) {
    const int at = next[static_cast<std::size_t>(home[k])]++;
    g.start[static_cast<std::size_t>(at)] = static_cast<int>(k);
    g.cell[static_cast<std::size_t>(at)] = home[k];
    for (int c = 0; c < g.dims && k + static_cast<std::int64_t>(c) * tau <= f.n; ++c)
      g.coord[c * stride + static_cast<std::size_t>(at)] = f.x[k + c * tau];
  }
  return g;
}

// The cells after cell c (in the order that visits each neighbouring pair of cells once): right,
// and the three above. Fills to[] and returns how many exist.
int ForwardCells(const Grid& g, int c, int to[4]) {
  const int cx = c % g.nx, cy = c / g.nx;
  int k = 0;
  if (cx + 1 < g.nx) to[k++] = c + 1;
  if (cy + 1 < g.ny) {
    if (cx > 0) to[k++] = c + g.nx - 1;
    to[k++] = c + g.nx;
    if (cx + 1 < g.nx) to[k++] = c + g.nx + 1;
  }
  return k;
}

double Candidates(const Grid& g) {
  double sum = 0;
  for (int c = 0; c + 1 < static_cast<int>(g.first.size()); ++c) {
    const double own = g.first[c + 1] - g.first[c];
    if (own == 0) continue;
    int to[4];
    const int k = ForwardCells(g, c, to);
    double near = 0;
    for (int j = 0; j < k; ++j) near += g.first[to[j] + 1] - g.first[to[j]];
    sum += own * (own - 1) / 2 + own * near;
  }
  return sum;
}

// Dimension 1: the sorted values and, for each, the position past its last partner within the
// radius.
struct Line {
  std::vector<float> value;
  std::vector<int> start;
  double scanned = 0;  // pairs a scan of each value's partners visits
};

Line MakeLine(const CdFrame& f, int bins) {
  Line line;
  std::vector<int> order(static_cast<std::size_t>(f.n));
  for (std::int64_t k = 1; k <= f.n; ++k)
    order[static_cast<std::size_t>(k) - 1] = static_cast<int>(k);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return f.x[a] < f.x[b]; });
  line.start = order;
  line.value.resize(order.size());
  for (std::size_t p = 0; p < order.size(); ++p) line.value[p] = f.x[order[p]];
  const double w = f.widths[1];
  // Distances grow along the sorted values: each value's partners within the radius follow it.
  for (std::size_t p = 0; p < order.size(); ++p) {
    const double v = line.value[p];
    const auto end =
        std::partition_point(line.value.begin() + static_cast<long>(p) + 1, line.value.end(),
                             [&](float u) { return Bin(u - v, w) < bins; });
    line.scanned += static_cast<double>(end - line.value.begin()) - static_cast<double>(p) - 1;
  }
  return line;
}

// The pairs (p, q > p) of the sorted values in bins 0..bins - 1, into h.
void CountLine(const CdFrame& f, const Line& line, int p, int bins, long long* h) {
  const double w = f.widths[1];
  const double v = line.value[static_cast<std::size_t>(p)];
  const auto end = line.value.end();
  const int s = f.s.speed;
  if (s == 1) {
    // Distances grow along the sorted values, so each bin's partners follow one another.
    auto from = line.value.begin() + p + 1;
    for (int b = 0; b < bins; ++b) {
      const auto to = b + 1 >= kCdBins ? end : std::partition_point(from, end, [&](float u) {
        return Bin(static_cast<double>(u) - v, w) <= b;
      });
      h[b] += to - from;
      from = to;
    }
    return;
  }
  const int k = line.start[static_cast<std::size_t>(p)];
  for (std::size_t q = static_cast<std::size_t>(p) + 1; q < line.value.size(); ++q) {
    const int b = Bin(static_cast<double>(line.value[q]) - v, w);
    if (b >= bins) break;
    const int l = line.start[q];
    if ((std::abs(l - k) - 1) % s == 0) ++h[b];
  }
}

// The smallest distance whose bin is `bin` or more: bins are whole quotients of distance and width,
// so a comparison with this bound bins exactly as the division does.
double BinFloor(int bin, double width) {
  double d = bin * width;
  while (d > 0 && Bin(std::nextafter(d, 0.0), width) >= bin) d = std::nextafter(d, 0.0);
  while (Bin(d, width) < bin) d = std::nextafter(d, HUGE_VAL);
  return d;
}

struct Pairing {
  const CdFrame& f;
  const Grid& g;
  const std::vector<int>& bins;
  int lowest;                  // the lowest dimension of 2 and up that is counted
  double reach;                // no dimension counts a pair this far apart
  std::vector<double> floors;  // BinFloor(b + 1) of dimension m at m * kCdBins + b
};

constexpr int kRun = 128;  // later vectors taken at once

// The pairs of the vector at position p with those at q0..q1 - 1 (len <= kRun), added to the
// running counts: h[m * kCdBins + b] counts the pairs of dimension m in bins 0..b.
TESMAR_CLONES void CountRun(const Pairing& pr, int p, int q0, int len, long long* h) {
  const Grid& g = pr.g;
  const CdFrame& f = pr.f;
  const std::size_t stride = static_cast<std::size_t>(g.points);
  const int kp = g.start[static_cast<std::size_t>(p)];
  const int* kq = g.start.data() + q0;
  alignas(64) double dmax[kRun];
  alignas(64) double valid[kRun];  // 1 for a pair the speed keeps, whose later start fits
  const float* c0 = g.coord.data() + q0;
  const float* c1 = c0 + stride;
  const double a0 = g.coord[static_cast<std::size_t>(p)], a1 = g.coord[stride + p];
  double nearest = HUGE_VAL;
#pragma omp simd reduction(min : nearest)
  for (int j = 0; j < len; ++j) {
    dmax[j] = std::max(std::fabs(static_cast<double>(c0[j]) - a0),
                       std::fabs(static_cast<double>(c1[j]) - a1));
    nearest = std::min(nearest, dmax[j]);
  }
  if (nearest >= pr.reach) return;
  const int s = f.s.speed;
  for (int j = 0; j < len; ++j) {
    const int gap = std::abs(kq[j] - kp) - 1;
    valid[j] = s == 1 || gap % s == 0 ? 1.0 : 0.0;
  }
  for (int m = 2; m <= f.s.maxDimension; ++m) {
    const int top = f.starts[m];
    if (kp > top) return;
    if (m > 2) {
      const float* cm = c0 + (m - 1) * stride;
      const double am = g.coord[(m - 1) * stride + p];
      nearest = HUGE_VAL;
#pragma omp simd reduction(min : nearest)
      for (int j = 0; j < len; ++j) {
        dmax[j] = std::max(dmax[j], std::fabs(static_cast<double>(cm[j]) - am));
        nearest = std::min(nearest, dmax[j]);
      }
      if (nearest >= pr.reach) return;
    }
    if (m < pr.lowest || pr.bins[m] == 0) continue;
    for (int b = 0; b < pr.bins[m]; ++b) {
      const double bound = pr.floors[m * kCdBins + b];
      double n = 0;
#pragma omp simd reduction(+ : n)
      for (int j = 0; j < len; ++j) n += (dmax[j] < bound && kq[j] <= top) ? valid[j] : 0.0;
      h[m * kCdBins + b] += static_cast<long long>(n);
    }
  }
}

// The pairs of the vector at position p with the later ones of its cell and those of the cells
// after it.
void CountCell(const Pairing& pr, int p, long long* h) {
  const Grid& g = pr.g;
  const auto run = [&](int q0, int q1) {
    for (std::int64_t q = q0; q < q1; q += kRun)
      CountRun(pr, p, static_cast<int>(q), static_cast<int>(std::min<std::int64_t>(kRun, q1 - q)),
               h);
  };
  const int c = g.cell[static_cast<std::size_t>(p)];
  run(p + 1, g.first[c + 1]);
  int to[4];
  const int k = ForwardCells(g, c, to);
  for (int j = 0; j < k; ++j) run(g.first[to[j]], g.first[to[j] + 1]);
}

}  // namespace

CdRoundEnd BoxCountRound(const CdFrame& f, const std::vector<int>& asked, WorkShare share,
                         bool evenIfDense, const CdRoundProgress& progress,
                         std::vector<CdCounts>& out) {
  const CdSettings& s = f.s;
  std::vector<int> bins = asked;  // none where the width is 0: nothing can be binned there
  for (int m = s.minDimension; m <= s.maxDimension; ++m)
    if (f.widths[m] == 0) bins[m] = 0;
  const auto wanted = [&](int m) { return bins[m] > 0; };
  // Pairs and dimensions the pass over all pairs would bin instead, from the lowest dimension to
  // the highest asked for.
  double allPairs = 0;
  const auto askedFor = [&](int m) { return bins[m] > 0; };
  int lo = s.minDimension, hi = s.maxDimension;
  while (lo <= hi && !askedFor(lo)) ++lo;
  while (hi >= lo && !askedFor(hi)) --hi;
  // It forms the components of all of them too, though in vectors, several at once.
  for (int m = lo; m <= hi; ++m)
    allPairs += static_cast<double>(f.starts[m]) * f.starts[m] / 2 / s.speed;
  allPairs *= 1 + 0.2 * hi / (hi - lo + 1);

  const bool line = s.minDimension == 1 && wanted(1);
  const int lowest = std::max(2, s.minDimension);
  double reach = 0;
  for (int m = lowest; m <= s.maxDimension; ++m)
    if (wanted(m)) reach = std::max(reach, bins[m] * f.widths[m] * kSlack);

  Line sorted;
  double work = 0;
  if (line) {
    sorted = MakeLine(f, bins[1]);
    work += s.speed == 1 ? f.n * std::log2(f.n + 1.0) * bins[1] : sorted.scanned;
  }
  Grid grid;
  if (reach > 0) {
    grid = MakeGrid(f, f.starts[lowest], reach);
    double counted = 0;
    for (int m = lowest; m <= s.maxDimension; ++m) counted += bins[m];
    work += Candidates(grid) * (kCandidateCost + kCandidateBinCost * counted);
  }
  // The estimate is rough (early exits, the spread of the cells): the grid must win clearly.
  if (!evenIfDense && work * kMargin > allPairs) return CdRoundEnd::TooDense;

  const int threads = std::max(1, omp_get_max_threads());
  const std::size_t slot = static_cast<std::size_t>(s.maxDimension + 1) * kCdBins;
  std::vector<long long> hist(slot * threads, 0);
  const double total = (line ? f.n : 0) + (reach > 0 ? grid.points : 0);
  double done = 0;
  // Items of a share are positions in the sorted values or in the grid.
  if (line) {
    const int block = std::max(kBlock, f.n / kReports);
    for (std::int64_t p0 = 0; p0 < f.n; p0 += block) {
      const int p1 = static_cast<int>(std::min<std::int64_t>(f.n, p0 + block));
#pragma omp parallel for schedule(dynamic, 16) \
    num_threads(threads) if (WorthThreads(sorted.scanned * (p1 - p0) / f.n))
      for (int p = static_cast<int>(p0); p < p1; ++p)
        if (share.Has(p))
          CountLine(f, sorted, p, bins[1],
                    hist.data() + slot * omp_get_thread_num() + kCdBins * std::size_t{1});
      done += p1 - p0;
      if (!progress(done / total)) return CdRoundEnd::Canceled;
    }
  }
  if (reach > 0) {
    Pairing pr{f, grid, bins, lowest, reach, std::vector<double>(slot)};
    for (int m = lowest; m <= s.maxDimension; ++m)
      for (int b = 0; b < bins[m]; ++b) pr.floors[m * kCdBins + b] = BinFloor(b + 1, f.widths[m]);
    const double perPoint = Candidates(grid) / grid.points;
    const int block = std::max(kBlock, grid.points / kReports);
    for (std::int64_t p0 = 0; p0 < grid.points; p0 += block) {
      const int p1 = static_cast<int>(std::min<std::int64_t>(grid.points, p0 + block));
#pragma omp parallel for schedule(dynamic, 8) \
    num_threads(threads) if (WorthThreads(perPoint * (p1 - p0) * 3))
      for (int p = static_cast<int>(p0); p < p1; ++p)
        if (share.Has(p)) CountCell(pr, p, hist.data() + slot * omp_get_thread_num());
      done += p1 - p0;
      if (!progress(done / total)) return CdRoundEnd::Canceled;
    }
  }
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    if (bins[m] == 0) continue;
    CdCounts& c = out[static_cast<std::size_t>(m - s.minDimension)];
    long long below = 0;  // the grid counts pairs in bins 0..b; the line each bin
    for (int b = 0; b < bins[m]; ++b) {
      long long n = 0;
      for (int t = 0; t < threads; ++t) n += hist[slot * t + m * kCdBins + b];
      c.bins[static_cast<std::size_t>(b)] += m == 1 ? n : n - below;
      below = n;
    }
    c.counted = bins[m];
  }
  return CdRoundEnd::Counted;
}

}  // namespace tesmar::diagnostics
