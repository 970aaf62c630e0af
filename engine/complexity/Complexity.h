#pragma once
// What the complexity measures (sample and permutation entropy, detrended fluctuation, the
// largest Lyapunov exponent) share: their result files' number texts and lines, the refusal of
// a constant series, and the least-squares slope their estimates are read from.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Message.h"
#include "engine/input/Signal.h"

namespace tesmar::complexity {

// Up to 9 significant digits, shortest form, a decimal point whatever the locale ("0.125",
// "1.5e-07"); -1 stands for a value undefined on the data, never NaN or infinity.
std::string Number(double value);

// A result file: the header and the rows joined by commas, every line ended by CR LF.
std::string CsvText(const std::string& header, const std::vector<std::string>& rows);

// The caption of every box these measures show.
inline constexpr const char* kCaption = "Tesmar";
Message Refusal(std::string text);

// The error for a series whose values are all equal (nothing varies, so no measure of its
// complexity is defined), else nothing. measure names it in the sentence.
std::optional<Message> RefuseConstant(const Signal& signal, const char* measure);

// The least-squares slope of y against x (at least two distinct x).
double Slope(const std::vector<double>& x, const std::vector<double>& y);

// The sample standard deviation (N - 1 denominator) of the series, in double precision.
double StandardDeviation(const Signal& signal);

}  // namespace tesmar::complexity
