#pragma once
// Number texts as the windows show them. Values are first taken to 18 significant decimal
// digits, then rounded half away from zero (0.125 -> "0.13" with two decimals).

#include <string>

namespace tesmar {

// Fixed point with at most `precision` significant digits and exactly `digits` decimals
// (1234.567, 5, 2 -> "1234.60"). A value with more than `precision` digits before the point is
// written in scientific form ("1.2346E+05").
std::string FormatFixed(long double value, int precision, int digits, char decimalPoint = '.');

// Shortest form with at most `precision` significant digits, fixed unless the value needs
// more than `precision` integer digits or is below 0.00001 ("1E20", "0.1", "3.14159").
std::string FormatGeneral(long double value, int precision = 15, char decimalPoint = '.');

}  // namespace tesmar
