#include "engine/complexity/Surrogate.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <mutex>
#include <new>

#include "engine/complexity/CounterRandom.h"

namespace tesmar::complexity {

namespace {

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& PlannerMutex() {
  static std::mutex m;
  return m;
}

// A real transform of length n and its inverse, on buffers of their own. FFTW_ESTIMATE plans
// from the length alone (never by timing), and FFTW_NO_SIMD keeps the same arithmetic on every
// processor, so the numbers do not depend on the machine's speed or its vector unit.
class RealFft {
 public:
  explicit RealFft(int n) : n_(n) {
    real_ = static_cast<double*>(fftw_malloc(sizeof(double) * n_));
    spectrum_ = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * bins()));
    if (!real_ || !spectrum_) {
      Free();
      throw std::bad_alloc();
    }
    const std::lock_guard<std::mutex> lock(PlannerMutex());
    constexpr unsigned kFlags = FFTW_ESTIMATE | FFTW_NO_SIMD;
    forward_ = fftw_plan_dft_r2c_1d(n_, real_, spectrum_, kFlags);
    backward_ = fftw_plan_dft_c2r_1d(n_, spectrum_, real_, kFlags | FFTW_DESTROY_INPUT);
  }
  ~RealFft() { Free(); }
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  int bins() const { return n_ / 2 + 1; }
  double* real() { return real_; }
  std::complex<double>* spectrum() { return reinterpret_cast<std::complex<double>*>(spectrum_); }
  void Forward() { fftw_execute(forward_); }
  // The inverse, divided by n: the series whose transform the spectrum is.
  void Backward() {
    fftw_execute(backward_);
    for (int i = 0; i < n_; ++i) real_[i] /= n_;
  }

 private:
  void Free() {
    const std::lock_guard<std::mutex> lock(PlannerMutex());
    if (forward_) fftw_destroy_plan(forward_);
    if (backward_) fftw_destroy_plan(backward_);
    fftw_free(real_);
    fftw_free(spectrum_);
  }
  int n_;
  double* real_ = nullptr;
  fftw_complex* spectrum_ = nullptr;
  fftw_plan forward_ = nullptr, backward_ = nullptr;
};

// The positions of the values in increasing order; equal values in order of time.
std::vector<int> RankOrder(const double* v, int n) {
  // Sorting (value, position) pairs in place is the stable order, and far quicker than sorting
  // positions that look their values up.
  std::vector<std::pair<double, int>> keyed(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) keyed[static_cast<std::size_t>(i)] = {v[i], i};
  std::sort(keyed.begin(), keyed.end());
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j)
    order[static_cast<std::size_t>(j)] = keyed[static_cast<std::size_t>(j)].second;
  return order;
}

// The sorted values put where the order says: out[order[j]] = sorted[j].
void PlaceInOrder(const std::vector<int>& order, const std::vector<double>& sorted, double* out) {
  for (std::size_t j = 0; j < order.size(); ++j) out[order[j]] = sorted[j];
}

// Every bin that has a mirror bin takes a random phase: 1 .. (n - 1) / 2. The mean (bin 0) and,
// for even n, the Nyquist bin n / 2 stay as they are: they must stay real for a real series.
void RandomisePhases(RealFft& fft, int n, CounterRandom& random) {
  std::complex<double>* s = fft.spectrum();
  for (int j = 1; j <= (n - 1) / 2; ++j) {
    const auto [c, si] = random.UnitPhase();
    s[j] *= std::complex<double>(c, si);
  }
}

void Shuffle(std::vector<double>& v, CounterRandom& random) {
  // Fisher–Yates from the end.
  for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[random.Below(i)]);
}

std::vector<float> ToFloat(const std::vector<double>& v) {
  return {v.begin(), v.end()};
}

}  // namespace

std::optional<Surrogate> MakeSurrogate(std::span<const float> data, const SurrogateOptions& options,
                                       long k, const std::function<bool()>& canceled) {
  const int n = static_cast<int>(data.size());
  CounterRandom random(static_cast<std::uint64_t>(options.seed), static_cast<std::uint64_t>(k));
  std::vector<double> x(data.begin(), data.end());
  Surrogate out;
  if (options.method == SurrogateMethod::Shuffle) {
    Shuffle(x, random);
    out.values = ToFloat(x);
    return out;
  }
  RealFft fft(n);
  if (options.method == SurrogateMethod::Ft) {
    std::copy(x.begin(), x.end(), fft.real());
    fft.Forward();
    RandomisePhases(fft, n, random);
    fft.Backward();
    out.values.assign(fft.real(), fft.real() + n);
    return out;
  }
  std::vector<double> sorted = x;
  std::sort(sorted.begin(), sorted.end());
  const std::vector<int> dataOrder = RankOrder(x.data(), n);

  if (options.method == SurrogateMethod::Aaft) {
    std::vector<double> gauss(static_cast<std::size_t>(n));
    for (double& g : gauss) g = random.Normal();
    std::sort(gauss.begin(), gauss.end());
    PlaceInOrder(dataOrder, gauss, fft.real());  // a Gaussian series with the data's ranks
    fft.Forward();
    RandomisePhases(fft, n, random);
    fft.Backward();
    PlaceInOrder(RankOrder(fft.real(), n), sorted, x.data());
    out.values = ToFloat(x);
    return out;
  }

  // iaaft: the data's amplitudes, then a shuffle to start from.
  std::copy(x.begin(), x.end(), fft.real());
  fft.Forward();
  std::vector<double> amplitude(static_cast<std::size_t>(fft.bins()));
  for (int j = 0; j < fft.bins(); ++j) amplitude[j] = std::abs(fft.spectrum()[j]);
  Shuffle(x, random);
  std::vector<int> order = RankOrder(x.data(), n);
  while (out.iterations < options.iterations) {
    if (canceled && canceled()) return std::nullopt;
    std::copy(x.begin(), x.end(), fft.real());
    fft.Forward();
    std::complex<double>* s = fft.spectrum();
    for (int j = 0; j < fft.bins(); ++j) {
      const double a = std::abs(s[j]);
      // A bin of no amplitude has no phase: it takes phase 0.
      s[j] = a > 0 ? s[j] * (amplitude[j] / a) : std::complex<double>(amplitude[j], 0);
    }
    fft.Backward();
    std::vector<int> next = RankOrder(fft.real(), n);
    ++out.iterations;
    PlaceInOrder(next, sorted, x.data());
    if (next == order) {
      out.converged = true;
      break;
    }
    order = std::move(next);
  }
  out.values = ToFloat(x);
  return out;
}

std::string SurrogateFileText(const std::vector<float>& values) {
  std::string text;
  text.reserve(values.size() * 18);
  char line[40];
  for (const float v : values) {
    std::snprintf(line, sizeof line, "%.9g\r\n", static_cast<double>(v));
    text += line;
  }
  return text;
}

}  // namespace tesmar::complexity
