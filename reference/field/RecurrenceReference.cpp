/*
 * FullRecurrenceMatrix builds full rows × cols recurrent and admissible grids from delay
 * embeddings, with a fixed radius or one chosen from the sorted admissible distances by rate.
 * RecurrenceReference consumes that matrix: it counts the recurrence rate and collects run lengths
 * of diagonal lines, vertical lines and white vertical gaps. It then turns each into measures
 * through Fill, and, when asked, computes network measures with the matrix as adjacency.
 */
#include "reference/field/RecurrenceReference.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tesmar::field {

namespace {

// The coordinate differences run from vector a at i to vector b at j; Euclidean and Maximum are
// named, and any other norm takes the smallest absolute difference.
double Dist(const std::vector<float>& a, long long i, const std::vector<float>& b, long long j,
            const Embedding& e) {
  double sum = 0, most = 0, least = INFINITY;
  for (int c = 0; c < e.dimension; ++c) {
    const double d =
        static_cast<double>(b[j + c * e.delay]) - static_cast<double>(a[i + c * e.delay]);
    sum = sum + d * d;
    most = std::max(most, std::fabs(d));
    least = std::min(least, std::fabs(d));
  }
  return e.norm == Norm::Euclidean ? std::sqrt(sum) : e.norm == Norm::Maximum ? most : least;
}

// The k-th smallest of all admissible ordered distances, by sorting them all.
double SortedRadius(const std::vector<float>& a, const std::vector<float>& b, long long start,
                    long long rows, long long cols, long long w, const RecurrenceSettings& s) {
  std::vector<double> d;
  for (long long i = 0; i < rows; ++i)
    for (long long j = 0; j < cols; ++j)
      if (std::llabs(i - j) >= w) d.push_back(Dist(a, start + i, b, start + j, s.embedding));
  // -1 marks that no pair was admissible.
  if (d.empty()) return -1;
  std::sort(d.begin(), d.end());
  // k is the rate's share of all distances, kept within 1 .. size; 200 distances at rate 0.05 give
  // k = 10 and the radius d[9].
  long long k = std::llround(s.rate * static_cast<double>(d.size()));
  k = std::clamp<long long>(k, 1, static_cast<long long>(d.size()));
  return d[static_cast<std::size_t>(k - 1)];
}

// A histogram of run lengths; Add ignores zero, so closing a run that never started adds nothing.
struct Lines {
  std::map<long long, long long> count;
  void Add(long long l) {
    if (l > 0) ++count[l];
  }
};

// Only lengths of at least min count: share = their points over all recurrent points, mean =
// points per line, and entropy is the natural-log Shannon entropy of the line counts over lengths.
// Each result defaults to -1 when there is nothing to divide by.
void Fill(RecurrenceMeasures& m, const Lines& lines, long long min, long long recurrent,
          double& share, double& mean, double& longest, double& entropy) {
  double n = 0, points = 0;
  longest = -1;
  for (auto [l, c] : lines.count)
    if (l >= min) {
      n += c;
      points += static_cast<double>(l * c);
      // The map iterates in ascending length, so the last qualifying length is the longest.
      longest = static_cast<double>(l);
    }
  share = recurrent > 0 ? points / static_cast<double>(recurrent) : -1;
  mean = n > 0 ? points / n : -1;
  entropy = -1;
  if (n > 0) {
    entropy = 0;
    for (auto [l, c] : lines.count)
      if (l >= min) entropy -= c / n * std::log(c / n);
  }
  (void)m;
}

}  // namespace

FullMatrix FullRecurrenceMatrix(const std::vector<float>& x, const std::vector<float>& y,
                                const RecurrenceSettings& s, long long start, long long rows,
                                long long cols) {
  // Cells closer than w to the main diagonal stay neither admissible nor recurrent.
  const long long w = TheilerOf(s);
  const bool cross = s.kind == RecurrenceKind::Cross;
  // A cross plot compares x with y; otherwise x is compared with itself, and a joint plot also
  // requires y to recur within its own radius.
  const std::vector<float>& other = cross ? y : x;
  FullMatrix f;
  f.radius = s.byRate ? SortedRadius(x, other, start, rows, cols, w, s) : s.radius;
  const double radiusY = s.kind == RecurrenceKind::Joint
                             ? (s.byRate ? SortedRadius(y, y, start, rows, cols, w, s) : s.radius)
                             : 0;
  f.recurrent.assign(rows, std::vector<char>(cols, 0));
  f.admissible.assign(rows, std::vector<char>(cols, 0));
  for (long long i = 0; i < rows; ++i)
    for (long long j = 0; j < cols; ++j) {
      if (std::llabs(i - j) < w) continue;
      f.admissible[i][j] = 1;
      bool r = Dist(x, start + i, other, start + j, s.embedding) <= f.radius;
      if (s.kind == RecurrenceKind::Joint)
        r = r && Dist(y, start + i, y, start + j, s.embedding) <= radiusY;
      f.recurrent[i][j] = r;
    }
  return f;
}

RecurrenceMeasures RecurrenceReference(const FullMatrix& f, const RecurrenceSettings& s) {
  RecurrenceMeasures m;
  m.radius = f.radius;
  const long long rows = static_cast<long long>(f.recurrent.size());
  const long long cols = rows ? static_cast<long long>(f.recurrent[0].size()) : 0;
  long long recurrent = 0, admissible = 0;
  for (long long i = 0; i < rows; ++i)
    for (long long j = 0; j < cols; ++j) {
      recurrent += f.recurrent[i][j];
      admissible += f.admissible[i][j];
    }
  // rr is -1 when no cell is admissible.
  m.rr = admissible ? static_cast<double>(recurrent) / admissible : -1;

  Lines diagonal, vertical, white;
  // Diagonals k = j - i from -(rows - 1) to cols - 1 visit every cell exactly once.
  for (long long k = -(rows - 1); k <= cols - 1; ++k) {
    long long run = 0;
    for (long long i = 0; i < rows; ++i) {
      const long long j = i + k;
      if (j < 0 || j >= cols) continue;
      if (f.recurrent[i][j]) {
        ++run;
      } else {
        diagonal.Add(run);
        run = 0;
      }
    }
    // A run reaching the diagonal's end is closed here.
    diagonal.Add(run);
  }
  for (long long j = 0; j < cols; ++j) {
    long long run = 0;
    for (long long i = 0; i < rows; ++i) {
      if (f.recurrent[i][j]) {
        ++run;
      } else {
        vertical.Add(run);
        run = 0;
      }
    }
    vertical.Add(run);
    // White lines: admissible non-recurrent runs with a recurrent cell at both ends.
    for (long long i = 0; i < rows; ++i) {
      if (!f.recurrent[i][j]) continue;
      long long e = i + 1;
      while (e < rows && f.admissible[e][j] && !f.recurrent[e][j]) ++e;
      if (e < rows && f.recurrent[e][j] && e > i + 1) white.Add(e - i - 1);
    }
  }
  // Diagonal lines give det, l, lmax and entr.
  Fill(m, diagonal, s.minLine, recurrent, m.det, m.l, m.lmax, m.entr);
  // When no diagonal reaches minLine, lmax is -1, so div is -1 too.
  m.div = m.lmax > 0 ? 1 / m.lmax : -1;
  double unused = 0;
  // Vertical lines give lam, tt and vmax; their entropy is discarded.
  Fill(m, vertical, s.minVertical, recurrent, m.lam, m.tt, m.vmax, unused);
  // White lines use min 1 and give only the mean recurrence time and its entropy; with recurrent 0
  // the share is -1 and is discarded.
  Fill(m, white, 1, 0, unused, m.rtMean, unused, m.rte);

  if (s.network) {
    const long long n = rows;
    // The recurrence grid is read as an n × n adjacency matrix without self-loops.
    std::vector<std::vector<int>> a(n, std::vector<int>(n, 0));
    for (long long i = 0; i < n; ++i)
      for (long long j = 0; j < n; ++j) a[i][j] = i != j && f.recurrent[i][j];
    double degrees = 0, wedges = 0, trace = 0, clustering = 0;
    for (long long i = 0; i < n; ++i) {
      double k = 0, t = 0;
      for (long long j = 0; j < n; ++j) k += a[i][j];
      for (long long j = 0; j < n; ++j)
        for (long long l = 0; l < n; ++l) t += a[i][j] * a[j][l] * a[l][i];
      degrees += k;
      wedges += k * (k - 1);
      trace += t;
      // Nodes of degree below 2 contribute zero local clustering but still count in the average
      // over n.
      clustering += k >= 2 ? t / (k * (k - 1)) : 0;
    }
    m.density = n >= 2 ? degrees / (n * (n - 1.0)) : -1;
    m.transitivity = wedges > 0 ? trace / wedges : -1;
    m.clustering = n >= 1 ? clustering / n : -1;
    // Floyd-Warshall over hop counts.
    const long long far = n + 1;
    std::vector<std::vector<long long>> d(n, std::vector<long long>(n, far));
    for (long long i = 0; i < n; ++i)
      for (long long j = 0; j < n; ++j)
        if (a[i][j]) d[i][j] = 1;
    for (long long k = 0; k < n; ++k)
      for (long long i = 0; i < n; ++i)
        for (long long j = 0; j < n; ++j) d[i][j] = std::min(d[i][j], d[i][k] + d[k][j]);
    double sum = 0, pairs = 0;
    for (long long i = 0; i < n; ++i)
      for (long long j = 0; j < n; ++j)
        if (i != j && d[i][j] < far) {
          sum += d[i][j];
          ++pairs;
        }
    m.pathLength = pairs > 0 ? sum / pairs : -1;
  }
  return m;
}

}  // namespace tesmar::field
