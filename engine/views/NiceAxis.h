#pragma once
// The 1-2-5 increment of a chart's value axis, as the analysis windows set it after each point.

namespace tesmar {

// The first of 1e-5, 2e-5, 5e-5, ..., 5000000, 10000000 strictly greater than
// (maximum - minimum) / divisions (each step rounded to float; the comparison is between that
// float and the double sequence values), 10000000 when none is, and 0 when the quotient is at
// most 5e-6: 0 leaves the axis on automatic spacing.
float NiceAxisIncrement(float minimum, float maximum, int divisions);

}  // namespace tesmar
