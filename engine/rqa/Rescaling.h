#pragma once
// How distances are rescaled before they are compared with a radius: not at all, or as a
// percentage of the mean or of the largest distance.

namespace tesmar::rqa {

// The codes are the windows' choice positions.
enum class Rescaling : int { Absolute = 0, Mean = 1, Maximum = 2 };

inline constexpr int RescalingCode(Rescaling r) {
  return static_cast<int>(r);
}

}  // namespace tesmar::rqa
