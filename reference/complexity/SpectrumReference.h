#pragma once
// The amplitude spectrum by its definition: |Σ_t x_t exp(-2πi jt / n)| for j = 0 .. n / 2, one
// sum per bin in long double, O(n²). The oracle of the surrogates' Fourier transforms.

#include <span>
#include <vector>

namespace tesmar::reference {

std::vector<double> AmplitudeSpectrum(std::span<const float> x);

}  // namespace tesmar::reference
