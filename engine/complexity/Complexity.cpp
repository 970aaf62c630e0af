/*
 * Helpers shared by the complexity measures: number texts and CSV lines for result files, refusal
 * boxes with the common caption, and two statistics computed in double precision. Each loop here
 * reads the series 1-based, from values()[1] to values()[count()].
 */
#include "engine/complexity/Complexity.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tesmar::complexity {

std::string Number(double value) {
  // NaN and both infinities become the "-1" sentinel, so a result file never holds "nan" or "inf".
  if (!std::isfinite(value)) return "-1";
  // -0.0 compares equal to 0, so it is caught here too and written as "0".
  if (value == 0) return "0";  // never "-0"
  char text[40];
  // to_chars ignores the locale, so the decimal point is always '.'; 40 characters hold 9 digits,
  // a sign and an exponent.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9);
  return std::string(text, end.ptr);
}

std::string CsvText(const std::string& header, const std::vector<std::string>& rows) {
  std::string out = header + "\r\n";
  for (const auto& r : rows) out += r + "\r\n";
  return out;
}

Message Refusal(std::string text) {
  return {MessageKind::Error, std::move(text), kCaption};
}

std::optional<Message> RefuseConstant(const Signal& signal, const char* measure) {
  const float* x = signal.values();
  // Compares each later value with x[1]; a series of one value runs no iterations and is refused
  // as constant.
  for (std::int64_t i = 2; i <= signal.count(); ++i)
    if (x[i] != x[1]) return std::nullopt;
  return Refusal(std::string("All values of the series are equal, so its ") + measure +
                 " is undefined.");
}

double Slope(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  double mx = 0, my = 0;
  for (std::size_t k = 0; k < n; ++k) mx += x[k], my += y[k];
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  double sxy = 0, sxx = 0;
  for (std::size_t k = 0; k < n; ++k) {
    sxy += (x[k] - mx) * (y[k] - my);
    sxx += (x[k] - mx) * (x[k] - mx);
  }
  // sxx is 0 when all x are equal, which gives infinity or NaN; that is why the header asks for
  // two distinct x.
  return sxy / sxx;
}

double StandardDeviation(const Signal& signal) {
  const int n = signal.count();
  const float* x = signal.values();
  double mean = 0;
  for (std::int64_t i = 1; i <= n; ++i) mean += x[i];
  mean /= n;
  double ss = 0;
  for (std::int64_t i = 1; i <= n; ++i) ss += (x[i] - mean) * (x[i] - mean);
  // A single value gives 0 instead of dividing by n - 1 = 0.
  return n > 1 ? std::sqrt(ss / (n - 1)) : 0.0;
}

}  // namespace tesmar::complexity
