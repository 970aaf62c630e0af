#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/views/NumberFormat.h"

namespace tesmar {
namespace {

struct Case {
  long double value;
  std::string text;
};

// The range labels of the plot: precision 5, two decimals.
TEST(NumberFormatTest, FixedFiveTwo) {
  const std::vector<Case> cases = {
      {0, "0.00"},
      {-0.0L, "0.00"},
      {3.14159265, "3.14"},
      {12.3456, "12.35"},
      {0.125, "0.13"},  // half away from zero, where printf gives 0.12
      {-0.125, "-0.13"},
      {0.005, "0.01"},  // carries into a new leading digit
      {0.0049, "0.00"},
      {9.999, "10.00"},
      {1200, "1200.00"},
      {1234.567, "1234.60"},  // rounded to five significant digits first
      {12345.4, "12345.00"},
      {12345.6, "12346.00"},
      {99999.4, "99999.00"},
      // More than five digits before the point, also when rounding makes them six.
      {99999.5, "1.0000E+05"},
      {100000, "1.0000E+05"},
      {123456.789, "1.2346E+05"},
      {-123456.789, "-1.2346E+05"},
      {1e20, "1.0000E+20"},
      // Taken to 18 significant digits before rounding: just below 0.125 still reads 0.125,
      // while a value 1e-16 below it does not.
      {std::nextafter(0.125L, 0.0L), "0.13"},
      {0.1249999999999999, "0.12"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, 5, 2), c.text) << double(c.value);
}

TEST(NumberFormatTest, FixedOtherPrecisionsAndSeparator) {
  EXPECT_EQ(FormatFixed(2.5, 15, 0), "3");
  EXPECT_EQ(FormatFixed(-2.5, 15, 0), "-3");
  EXPECT_EQ(FormatFixed(1.0L / 3, 15, 4), "0.3333");
  EXPECT_EQ(FormatFixed(2.0L / 3, 3, 4), "0.6670");
  EXPECT_EQ(FormatFixed(1234.5, 3, 1), "1.23E+03");
  EXPECT_EQ(FormatFixed(3.14159, 5, 2, ','), "3,14");
  EXPECT_EQ(FormatFixed(123456, 5, 2, ','), "1,2346E+05");
}

TEST(NumberFormatTest, GeneralFifteenDigits) {
  const std::vector<Case> cases = {
      {0, "0"},
      {-0.0L, "0"},
      {1, "1"},
      {100, "100"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {3.14159, "3.14159"},
      {123456789012345, "123456789012345"},
      {999999999999999.9, "1E15"},
      {1e15, "1E15"},
      {1e20, "1E20"},
      {-1e20, "-1E20"},
      {12345678901234567.0L, "1.23456789012346E16"},
      {0.0001, "0.0001"},
      {0.00002, "0.00002"},
      {0.000001, "1E-6"},
      {1.5e-7, "1.5E-7"},
      {-1.5e-7, "-1.5E-7"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << double(c.value);
}

TEST(NumberFormatTest, GeneralOtherPrecisionsAndSeparator) {
  EXPECT_EQ(FormatGeneral(0.125, 2), "0.13");
  EXPECT_EQ(FormatGeneral(3.14159, 3), "3.14");
  EXPECT_EQ(FormatGeneral(1234, 3), "1.23E3");
  EXPECT_EQ(FormatGeneral(0.5, 15, ','), "0,5");
  EXPECT_EQ(FormatGeneral(1.5e-7, 15, ','), "1,5E-7");
}

}  // namespace
}  // namespace tesmar
