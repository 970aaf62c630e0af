#include "reference/complexity/SpectrumReference.h"

#include <cmath>

namespace tesmar::reference {

std::vector<double> AmplitudeSpectrum(std::span<const float> x) {
  const std::size_t n = x.size();
  std::vector<double> out(n / 2 + 1);
  const long double pi = 3.141592653589793238462643383279502884L;
  for (std::size_t j = 0; j < out.size(); ++j) {
    long double re = 0, im = 0;
    for (std::size_t t = 0; t < n; ++t) {
      // j t mod n keeps the angle small, so its sine and cosine stay exact to long double.
      const long double angle = -2 * pi * static_cast<long double>((j * t) % n) / n;
      re += x[t] * std::cos(angle);
      im += x[t] * std::sin(angle);
    }
    out[j] = static_cast<double>(std::hypot(re, im));
  }
  return out;
}

}  // namespace tesmar::reference
