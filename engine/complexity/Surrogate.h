#pragma once
// Surrogate series for tests of a null hypothesis (Theiler et al. 1992, Physica D 58, 77;
// Schreiber and Schmitz 1996, Phys. Rev. Lett. 77, 635):
// - shuffle: a random permutation of the samples (independent noise with the data's values);
// - ft: the data's Fourier amplitudes with random phases (a linear Gaussian process);
// - aaft: a Gaussian series in the data's rank order, phase-randomised, and the data's values
//   put in the rank order of the result (a monotonic image of a linear Gaussian process);
// - iaaft: from a shuffle, alternately impose the data's amplitudes and its values until the
//   ranks no longer change or the iterations run out (the same hypothesis, a closer spectrum).
// Surrogate k (1, 2, ...) of a seed is a function of the data, the method, the seed, the
// iteration limit and k alone (see CounterRandom.h). docs/surrogates.md gives every choice.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tesmar::complexity {

enum class SurrogateMethod { Shuffle, Ft, Aaft, Iaaft };

// The option words, in the order of the enum.
inline const std::vector<std::string>& SurrogateMethodNames() {
  static const std::vector<std::string> names = {"shuffle", "ft", "aaft", "iaaft"};
  return names;
}

struct SurrogateOptions {
  SurrogateMethod method = SurrogateMethod::Iaaft;
  std::int64_t seed = 1;
  int iterations = 1000;  // iaaft: the most rounds of the two adjustments
};

struct Surrogate {
  std::vector<float> values;
  int iterations = 0;      // iaaft: the rounds done
  bool converged = false;  // iaaft: the ranks stopped changing within the limit
};

// Surrogate number k >= 1 of the series; std::nullopt when canceled() turned true (polled once
// per iaaft round). Safe to call from several threads at once.
std::optional<Surrogate> MakeSurrogate(std::span<const float> data, const SurrogateOptions& options,
                                       long k, const std::function<bool()>& canceled = {});

// A series as a data file Tesmar reads: one value a line with 9 significant digits, which read
// back exactly; CR LF line ends.
std::string SurrogateFileText(const std::vector<float>& values);

}  // namespace tesmar::complexity
