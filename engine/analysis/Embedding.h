#pragma once
// Time-delay embedding: vectors (x_i, x_{i+delay}, ..., x_{i+(dimension-1) delay}) compared
// with one of three norms. The recurrence plot, RQA and the recurrence histogram share it.

namespace tesmar {

// The codes are those the plot's parameters and history store.
enum class Norm : int { Euclidean = 0, Minimum = 1, Maximum = 2 };

struct Embedding {
  int dimension = 1;
  int delay = 1;
  Norm norm = Norm::Euclidean;
  bool operator==(const Embedding&) const = default;
};

inline constexpr int NormCode(Norm n) {
  return static_cast<int>(n);
}

// The vectors' span beyond their start: (dimension - 1) * delay, in 64 bits so that no option
// value can wrap it.
inline constexpr long long EmbeddingSpan(const Embedding& e) {
  return (static_cast<long long>(e.dimension) - 1) * e.delay;
}

}  // namespace tesmar
