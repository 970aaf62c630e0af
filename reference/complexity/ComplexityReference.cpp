/*
 * Computes several complexity measures directly from their definitions with plain nested loops:
 * sample-entropy pair counts, ordinal-pattern counts, the DFA fluctuation at one box size, and
 * Lyapunov nearest neighbours. Each function reads the samples through values() as x[1] ..
 * x[count], so slot 0 is never touched. The functions share no state and can be called in any
 * order.
 */
#include "reference/complexity/ComplexityReference.h"

#include <cmath>
#include <limits>

namespace tesmar::reference {

SampEnCounts SampEnReference(const Signal& signal, int dimension, double r) {
  const float* x = signal.values();
  // With N samples there are N - M templates, so the (M + 1)-th point x[i + M] of the last
  // template is still x[N]; for example N = 10, M = 2 gives i = 1 .. 8, and i = 8 reads x[8 ..
  // 10].
  const int templates = signal.count() - dimension;
  SampEnCounts c;
  for (int i = 1; i <= templates; ++i) {
    for (int j = i + 1; j <= templates; ++j) {
      double dm = 0;
      for (int k = 0; k < dimension; ++k)
        dm = std::max(dm, std::fabs(static_cast<double>(x[i + k]) - x[j + k]));
      // A pair already beyond r on the first M points cannot match on M + 1 points either, so m1
      // only ever counts pairs that m has counted.
      if (dm > r) continue;
      ++c.m;
      if (std::fabs(static_cast<double>(x[i + dimension]) - x[j + dimension]) <= r) ++c.m1;
    }
  }
  return c;
}

std::map<std::string, long long> PermEnReference(const Signal& signal, int order, int delay) {
  const float* x = signal.values();
  std::map<std::string, long long> counts;
  // The window's last sample is x[i + (order - 1) delay], so it must not pass count; count 10,
  // order 3 and delay 2 give i = 1 .. 6.
  for (int i = 1; i + (order - 1) * delay <= signal.count(); ++i) {
    // rank[p]: how many values of the window come before position p in the order.
    std::vector<int> at(static_cast<std::size_t>(order));
    for (int p = 0; p < order; ++p) {
      int rank = 0;
      for (int q = 0; q < order; ++q) {
        const float xp = x[i + p * delay], xq = x[i + q * delay];
        // Ties are ranked by position, so every rank is distinct and at is a full permutation;
        // values (5, 3, 5) give ranks 1, 0, 2, so at = [1, 0, 2] and the pattern text is "1-0-2".
        rank += xq < xp || (xq == xp && q < p);
      }
      at[rank] = p;
    }
    std::string text;
    for (int k = 0; k < order; ++k) text += (k ? "-" : "") + std::to_string(at[k]);
    ++counts[text];
  }
  return counts;
}

double DfaFluctuationReference(const Signal& signal, int order, int s) {
  const int n = signal.count();
  const float* x = signal.values();
  long double mean = 0;
  for (int i = 1; i <= n; ++i) mean += x[i];
  mean /= n;
  std::vector<long double> y(static_cast<std::size_t>(n) + 1, 0);
  // The profile is the cumulative sum of deviations from the mean, with y[0] = 0 so box b's
  // samples are y[b s + 1 .. b s + s].
  for (int i = 1; i <= n; ++i) y[i] = y[i - 1] + (x[i] - mean);
  const int q = order + 1;
  long double total = 0;
  // Only n / s whole boxes from the start are fitted; n = 100 and s = 30 give 3 boxes over 90
  // samples, and the last 10 samples are ignored.
  for (int b = 0; b < n / s; ++b) {
    // Normal equations in the powers of u = t / s, solved by Gaussian elimination.
    std::vector<std::vector<long double>> a(q, std::vector<long double>(q + 1, 0));
    for (int t = 1; t <= s; ++t) {
      // Scaling t into u in (0, 1] keeps the powers u^(r + c) bounded for any box size.
      const long double u = static_cast<long double>(t) / s;
      for (int r = 0; r < q; ++r) {
        for (int c = 0; c < q; ++c) a[r][c] += std::pow(u, r + c);
        a[r][q] += std::pow(u, r) * y[b * s + t];
      }
    }
    // Forward elimination turns the augmented matrix, with column q holding Σ u^r y, into
    // upper-triangular form.
    for (int p = 0; p < q; ++p) {
      for (int r = p + 1; r < q; ++r) {
        const long double f = a[r][p] / a[p][p];
        for (int c = p; c <= q; ++c) a[r][c] -= f * a[p][c];
      }
    }
    std::vector<long double> coef(q);
    // Back substitution from the last coefficient upward gives the polynomial's coefficients in
    // powers of u.
    for (int p = q - 1; p >= 0; --p) {
      long double v = a[p][q];
      for (int c = p + 1; c < q; ++c) v -= a[p][c] * coef[c];
      coef[p] = v / a[p][p];
    }
    for (int t = 1; t <= s; ++t) {
      const long double u = static_cast<long double>(t) / s;
      long double fit = 0;
      for (int p = 0; p < q; ++p) fit += coef[p] * std::pow(u, p);
      total += (y[b * s + t] - fit) * (y[b * s + t] - fit);
    }
  }
  // F(s) is the root mean square of all residuals over the n / s · s fitted samples.
  return static_cast<double>(std::sqrt(total / (static_cast<long double>(n / s) * s)));
}

std::vector<int> LyapunovNeighborsReference(const Signal& signal, int dimension, int delay,
                                            int theiler, int steps) {
  const float* x = signal.values();
  // Each reference must still have steps samples ahead of its last coordinate, so the count
  // shrinks by (dimension - 1) delay + steps; a negative count yields an empty vector.
  const int references = signal.count() - (dimension - 1) * delay - steps;
  std::vector<int> neighbor(static_cast<std::size_t>(std::max(0, references)), 0);
  for (int i = 1; i <= references; ++i) {
    double best = std::numeric_limits<double>::infinity();
    for (int j = 1; j <= references; ++j) {
      if (std::abs(i - j) < theiler) continue;
      double d = 0;
      for (int c = 0; c < dimension; ++c) {
        const double e = static_cast<double>(x[i + c * delay]) - x[j + c * delay];
        d += e * e;
      }
      // Squared distances are enough for choosing the minimum, and the strict < keeps the smallest
      // j on ties; neighbor stays 0 when every j lies inside the Theiler window.
      if (d < best) best = d, neighbor[i - 1] = j;
    }
  }
  return neighbor;
}

}  // namespace tesmar::reference
