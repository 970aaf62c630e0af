#include "engine/views/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tesmar {

namespace {

// A value as decimal digits d1 d2 ... with value = 0.d1d2... * 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  int exponent = 0;
};

Decimal ToDecimal18(long double v) {
  Decimal d;
  d.negative = std::signbit(v);
  if (v == 0) return d;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(v));  // d.ddddddddddddddddde+XX
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p != '.') d.digits += *p;
  d.exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;
  return d;
}

// Keeps `keep` digits, rounding half away from zero; may carry into a new leading digit.
void RoundTo(Decimal& d, int keep) {
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  if (static_cast<int>(d.digits.size()) <= keep) return;
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

std::string Special(long double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// Padded is the exponent form ("1.0000E+05": all `precision` digits, a signed exponent of at
// least two digits); otherwise the general form ("1E20": no trailing zeros, no plus sign).
std::string Scientific(Decimal d, int precision, bool padded, char point) {
  RoundTo(d, precision);
  const int e = d.digits.empty() ? 0 : d.exponent - 1;
  if (padded) d.digits.resize(static_cast<std::size_t>(std::max(precision, 1)), '0');
  std::string s = d.negative ? "-" : "";
  s += d.digits.empty() ? '0' : d.digits[0];
  if (d.digits.size() > 1) s += point + d.digits.substr(1);
  char buf[16];
  if (padded)
    std::snprintf(buf, sizeof buf, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
  else
    std::snprintf(buf, sizeof buf, "E%d", e);
  return s + buf;
}

}  // namespace

std::string FormatFixed(long double value, int precision, int digits, char point) {
  if (!std::isfinite(value)) return Special(value);
  Decimal d = ToDecimal18(value);
  // Rounding may add a digit before the point (99999.5 -> 100000), so check afterwards.
  RoundTo(d, std::min(precision, d.exponent + digits));
  if (d.exponent > precision) return Scientific(d, precision, true, point);
  std::string s = (d.negative && !d.digits.empty()) ? "-" : "";
  const int intDigits = std::max(d.exponent, 0);
  auto digitAt = [&](int k) {  // k-th digit from the first significant one
    return (k >= 0 && k < static_cast<int>(d.digits.size())) ? d.digits[k] : '0';
  };
  if (intDigits == 0) s += '0';
  for (int k = 0; k < intDigits; ++k) s += digitAt(k);
  if (digits > 0) {
    s += point;
    for (int k = 0; k < digits; ++k) s += digitAt(d.exponent + k);
  }
  return s;
}

std::string FormatGeneral(long double value, int precision, char point) {
  if (!std::isfinite(value)) return Special(value);
  Decimal d = ToDecimal18(value);
  RoundTo(d, precision);
  if (d.digits.empty()) return "0";
  if (d.exponent > precision || (value != 0 && std::fabs(value) < 0.00001L))
    return Scientific(d, precision, false, point);
  std::string s = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent <= 0) {
    s += '0';
    s += point;
    s.append(static_cast<std::size_t>(-d.exponent), '0');
    return s + d.digits;
  }
  for (int k = 0; k < d.exponent; ++k) s += k < n ? d.digits[k] : '0';
  if (n > d.exponent) s += point + d.digits.substr(static_cast<std::size_t>(d.exponent));
  return s;
}

}  // namespace tesmar
