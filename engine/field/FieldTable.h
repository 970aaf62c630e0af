#pragma once
// The result files of the field's definitions: comma-separated with a header line, CR LF line
// ends, numbers with up to 9 significant digits and a decimal point whatever the locale, -1 for a
// value the data leave undefined.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tesmar::field {

inline std::string FieldNumber(double v) {
  if (!std::isfinite(v)) return "-1";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  std::string s = text;
  for (char& c : s)
    if (c == ',') c = '.';  // a locale's decimal comma
  return s;
}

// One line per entry of rows (already joined with commas), after the header.
inline std::string FieldTable(const std::string& header, const std::vector<std::string>& rows) {
  std::string out = header + "\r\n";
  for (const std::string& row : rows) out += row + "\r\n";
  return out;
}

}  // namespace tesmar::field
