#pragma once
// How distances are rescaled before they are compared with a radius: not at all, or as a
// percentage of the mean or of the largest distance.

namespace tesmar::rqa {

enum Rescaling : int { RescaleAbsolute = 0, RescaleMean = 1, RescaleMaximum = 2 };

}  // namespace tesmar::rqa
